// @vitest-environment happy-dom
import { cleanup, render } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { ProgressBar } from './ProgressBar';

afterEach(cleanup);

describe('ProgressBar', () => {
  it.each([
    // value, label, shown figure, fill width
    [150, 'Progress', '100', '100%'],
    [100, 'Progress', '100', '100%'],
    [-5, 'Progress', '0', '0%'],
    [0, 'Avg Score', '0', '0%'],
    [33.5, 'Completion', '33.5', '33.5%'],
    [99.99, 'Completion', '99.99', '99.99%'],
    [Number.NaN, 'Completion', '0', '0%'],
  ])('value %s with label %j shows %s%% and a fill of %s', (value, label, figure, width) => {
    const { container, getByRole } = render(<ProgressBar value={value} label={label} />);
    const bar = getByRole('progressbar');
    expect(bar.getAttribute('aria-valuenow')).toBe(figure);
    expect(bar.getAttribute('aria-valuemin')).toBe('0');
    expect(bar.getAttribute('aria-valuemax')).toBe('100');
    expect(bar.getAttribute('aria-label')).toBe(label);
    const labels = container.querySelector('.progress-bar__labels');
    expect(labels?.textContent).toBe(`${label}${figure}%`);
    const fill = bar.firstElementChild as HTMLElement;
    expect(fill.style.width).toBe(width);
  });

  it.each([
    ['no label', undefined],
    ['an empty label', ''],
  ])('with %s shows only the bar, without an accessible name', (_case, label) => {
    const { container, getByRole } = render(<ProgressBar value={40} label={label} />);
    expect(container.querySelector('.progress-bar__labels')).toBeNull();
    expect(container.textContent).toBe('');
    expect(getByRole('progressbar').hasAttribute('aria-label')).toBe(false);
    expect((getByRole('progressbar').firstElementChild as HTMLElement).style.width).toBe('40%');
  });

  it('puts the extra style on the outer box', () => {
    const { container } = render(<ProgressBar value={10} style={{ marginBottom: '1rem' }} />);
    expect((container.firstElementChild as HTMLElement).style.marginBottom).toBe('1rem');
  });
});
