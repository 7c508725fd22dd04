// The Sync button's two icons, hidden from assistive technology (the button carries the name).

export function SpinnerIcon({ class: className }: { class?: string }) {
  return (
    <svg class={className} viewBox="0 0 24 24" fill="none" aria-hidden="true" focusable="false">
      <circle cx="12" cy="12" r="10" stroke="currentColor" stroke-width="4" opacity="0.25" />
      <path d="M22 12a10 10 0 0 0-10-10v4a6 6 0 0 1 6 6z" fill="currentColor" opacity="0.75" />
    </svg>
  );
}

export function RefreshIcon({ class: className }: { class?: string }) {
  return (
    <svg
      class={className}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      stroke-width="2"
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      <path d="M4 4v5h5" />
      <path d="M20 20v-5h-5" />
      <path d="M5.1 15a7 7 0 0 0 12.9 1.9" />
      <path d="M18.9 9A7 7 0 0 0 6 7.1" />
    </svg>
  );
}
