import type { JSX } from 'preact';
import './progress-bar.css';

export interface ProgressBarProps {
  value: number;
  label?: string;
  style?: JSX.CSSProperties;
}

// Limited to 0..100 but never rounded: 33.5 stays 33.5. Not-a-number shows as empty.
export function shownPercent(value: number): number {
  if (Number.isNaN(value)) return 0;
  return Math.min(100, Math.max(0, value));
}

export function ProgressBar({ value, label, style }: ProgressBarProps) {
  const percent = shownPercent(value);
  return (
    <div class="progress-bar" style={style}>
      {label ? (
        <div class="progress-bar__labels">
          <span>{label}</span>
          <span>{percent}%</span>
        </div>
      ) : null}
      <div
        class="progress-bar__track"
        role="progressbar"
        aria-valuenow={percent}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-label={label || undefined}
      >
        <div class="progress-bar__fill" style={{ width: `${percent}%` }} />
      </div>
    </div>
  );
}

// The room a labelled bar takes, kept while its figure is still being read, so that what
// follows does not move down when the bar arrives. Neither seen nor announced.
export function ProgressBarRoom({ style }: Pick<ProgressBarProps, 'style'>) {
  return (
    <div class="progress-bar progress-bar--room" style={style} aria-hidden="true">
      <div class="progress-bar__labels">
        <span>&nbsp;</span>
      </div>
      <div class="progress-bar__track" />
    </div>
  );
}
