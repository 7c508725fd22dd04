import { useLayoutEffect } from 'preact/hooks';
import { isSaveOrPrintKey } from './save-print-keys';

function swallow(event: KeyboardEvent): void {
  if (!isSaveOrPrintKey(event)) return;
  event.preventDefault();
  event.stopPropagation();
}

// While the calling component is shown, the window's save and print shortcuts do nothing.
// The listener sits on the window in the capture phase, so it runs before any element's
// own handler; it is in place before the first paint and gone with the component.
export function useSavePrintGuard(): void {
  useLayoutEffect(() => {
    window.addEventListener('keydown', swallow, true);
    return () => window.removeEventListener('keydown', swallow, true);
  }, []);
}
