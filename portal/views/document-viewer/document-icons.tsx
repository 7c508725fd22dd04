// Icons of the document viewer. They take the text colour and are hidden from assistive
// technology; the text beside each says what it means.

interface IconProps {
  class?: string;
}

const lineIcon = {
  viewBox: '0 0 24 24',
  fill: 'none',
  stroke: 'currentColor',
  'stroke-width': '2',
  'stroke-linecap': 'round',
  'stroke-linejoin': 'round',
  'aria-hidden': 'true',
  focusable: 'false',
} as const;

export function DocumentIcon({ class: className }: IconProps) {
  return (
    <svg class={className} {...lineIcon}>
      <path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z" />
      <path d="M14 3v5h5M9 13h6M9 17h6" />
    </svg>
  );
}

export function PdfFileIcon({ class: className }: IconProps) {
  return (
    <svg class={className} {...lineIcon}>
      <path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z" />
      <path d="M14 3v5h5" />
      <path d="M8.5 17v-4h1.25a1.25 1.25 0 0 1 0 2.5H8.5M13 13v4h1a2 2 0 0 0 0-4z" stroke-width="1.25" />
    </svg>
  );
}

export function SpinnerIcon({ class: className }: IconProps) {
  return (
    <svg class={className} {...lineIcon}>
      <circle cx="12" cy="12" r="9" stroke-opacity="0.25" />
      <path d="M21 12a9 9 0 0 0-9-9" />
    </svg>
  );
}
