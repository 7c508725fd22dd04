import { useEffect, useRef } from 'preact/hooks';
import './sign-out-dialog.css';

export interface SignOutDialogProps {
  // Records of the student that the server does not have yet; at least one.
  unsentCount: number;
  online: boolean;
  // A sync started from here is under way.
  syncing: boolean;
  // Why the last "Sync now" failed, shown until the next try.
  failure: string | null;
  onSyncNow: () => void;
  onSignOut: () => void;
  onCancel: () => void;
}

export function unsentSentence(count: number): string {
  return count === 1 ? '1 record has not been sent to the school yet.' : `${count} records have not been sent to the school yet.`;
}

// The question asked before a student with unsent work signs out. A modal dialog of the
// page: the rest of the page cannot be reached while it is open, Tab stays inside it and
// Escape answers "Cancel". Signing out never deletes the records; it only says so.
export function SignOutDialog({ unsentCount, online, syncing, failure, onSyncNow, onSignOut, onCancel }: SignOutDialogProps) {
  const dialog = useRef<HTMLDialogElement>(null);
  const firstButton = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    const element = dialog.current;
    if (!element || element.open) return;
    element.showModal();
    firstButton.current?.focus();
    return () => element.close();
  }, []);

  const canSync = online && !syncing;
  return (
    <dialog
      ref={dialog}
      class="sign-out-dialog"
      role="alertdialog"
      aria-modal="true"
      aria-labelledby="sign-out-dialog-title"
      aria-describedby="sign-out-dialog-text"
      onKeyDown={(event) => {
        // A modal dialog still lets Tab leave for the browser's own controls; here it goes round.
        if (event.key !== 'Tab' || !dialog.current) return;
        const buttons = [...dialog.current.querySelectorAll<HTMLButtonElement>('button:not([disabled])')];
        const first = buttons[0];
        const last = buttons[buttons.length - 1];
        if (!first || !last) return;
        const target = event.shiftKey ? (document.activeElement === first ? last : null) : document.activeElement === last ? first : null;
        if (target) {
          event.preventDefault();
          target.focus();
        }
      }}
      onCancel={(event) => {
        // Escape: the dialog stays under the page's control, which closes it as for "Cancel".
        event.preventDefault();
        onCancel();
      }}
    >
      <h2 id="sign-out-dialog-title" class="sign-out-dialog__title">
        {unsentSentence(unsentCount)}
      </h2>
      <p id="sign-out-dialog-text" class="sign-out-dialog__text">
        They stay on this computer and are sent the next time you sign in and press Sync.
      </p>
      {failure ? (
        <p class="sign-out-dialog__failure" role="alert">
          {`Sync failed: ${failure}`}
        </p>
      ) : null}
      <div class="sign-out-dialog__actions">
        {online ? (
          <button type="button" class="sign-out-dialog__sync focus-ring dim-when-disabled" ref={canSync ? firstButton : undefined} disabled={!canSync} onClick={onSyncNow}>
            Sync now
          </button>
        ) : null}
        <button type="button" class="sign-out-dialog__sign-out focus-ring" ref={canSync ? undefined : firstButton} onClick={onSignOut}>
          Sign out
        </button>
        <button type="button" class="sign-out-dialog__cancel focus-ring" onClick={onCancel}>
          Cancel
        </button>
      </div>
    </dialog>
  );
}
