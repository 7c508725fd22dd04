// Cover images for the course cards, served under /uploads/thumbnails/ without a token,
// as the page loads them with a plain image element.

const fractions = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 480 270">
  <rect width="480" height="270" fill="#eff6ff"/>
  <circle cx="170" cy="135" r="90" fill="#bfdbfe"/>
  <path d="M170 135 L170 45 A90 90 0 0 1 260 135 Z" fill="#2563eb"/>
  <path d="M170 135 L260 135 A90 90 0 0 1 233.6 198.6 Z" fill="#1d4ed8"/>
  <path d="M170 135 L170 45 M170 135 L260 135 M170 135 L233.6 198.6 M170 135 L170 225 M170 135 L80 135 M170 135 L106.4 71.4 M170 135 L106.4 198.6 M170 135 L233.6 71.4" stroke="#eff6ff" stroke-width="3"/>
  <text x="300" y="125" font-family="sans-serif" font-size="56" font-weight="700" fill="#1e3a8a">3/8</text>
  <text x="300" y="185" font-family="sans-serif" font-size="40" fill="#1e40af">0.375</text>
</svg>
`;

const rivers = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 480 270">
  <rect width="480" height="270" fill="#fef3c7"/>
  <path d="M0 190 C80 160 160 220 240 190 S400 160 480 190 V270 H0 Z" fill="#60a5fa"/>
  <path d="M0 215 C80 185 160 245 240 215 S400 185 480 215" fill="none" stroke="#dbeafe" stroke-width="4"/>
  <path d="M300 170 L360 80 L420 170 Z" fill="#d97706"/>
  <path d="M250 170 L290 110 L330 170 Z" fill="#f59e0b"/>
  <circle cx="90" cy="70" r="34" fill="#fbbf24"/>
</svg>
`;

export const thumbnails: ReadonlyMap<string, string> = new Map([
  ['fractions.svg', fractions],
  ['rivers.svg', rivers],
]);
