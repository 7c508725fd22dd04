// The Sync button's spinner, hidden from assistive technology (the button carries the name).
// Its refresh icon is one of the portal's line icons.

export function SpinnerIcon({ class: className }: { class?: string }) {
  return (
    <svg class={className} viewBox="0 0 24 24" fill="none" aria-hidden="true" focusable="false">
      <circle cx="12" cy="12" r="10" stroke="currentColor" stroke-width="4" opacity="0.25" />
      <path d="M22 12a10 10 0 0 0-10-10v4a6 6 0 0 1 6 6z" fill="currentColor" opacity="0.75" />
    </svg>
  );
}
