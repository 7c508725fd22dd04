import { useId, useLayoutEffect, useRef } from 'preact/hooks';

export interface ConfirmStepProps {
  question: string;
  detail: string;
  confirm: string;
  decline: string;
  onConfirm: () => void;
  onDecline: () => void;
}

// A question asked in place, before a step that cannot be taken back or may not work out.
// Focus goes to the safe answer, so a stray Enter changes nothing.
export function ConfirmStep({ question, detail, confirm, decline, onConfirm, onDecline }: ConfirmStepProps) {
  const id = useId();
  const safe = useRef<HTMLButtonElement>(null);
  useLayoutEffect(() => safe.current?.focus(), []);
  return (
    <div class="confirm-step" role="alertdialog" aria-labelledby={`${id}q`} aria-describedby={`${id}d`}>
      <p class="confirm-step__question" id={`${id}q`}>
        {question}
      </p>
      <p id={`${id}d`}>{detail}</p>
      <div class="course-detail__actions">
        <button type="button" class="course-detail__button course-detail__button--filled" onClick={onConfirm}>
          {confirm}
        </button>
        <button type="button" class="course-detail__button course-detail__button--outline" ref={safe} onClick={onDecline}>
          {decline}
        </button>
      </div>
    </div>
  );
}
