// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { useEffect } from 'preact/hooks';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ViewErrorBoundary } from './ViewErrorBoundary';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

// A view that fails while the flag says so, in the way the case names.
const failing = { now: true };
function FailsWhileDrawing({ content }: { content: unknown }) {
  if (failing.now) return <p>{(content as { text: string }).text.trim()}</p>;
  return <p>Drawn</p>;
}
function FailsInAnEffect() {
  useEffect(() => {
    if (failing.now) throw new Error('an effect could not run');
  }, []);
  return <p>{failing.now ? 'About to fail' : 'Drawn'}</p>;
}

describe('ViewErrorBoundary', () => {
  it.each([
    ['while drawing', () => <FailsWhileDrawing content={5} />],
    ['in an effect', () => <FailsInAnEffect />],
  ])('a view failing %s leaves a message and the ways on; "Try again" draws it again', (_case, view) => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    failing.now = true;
    render(<ViewErrorBoundary backToCourses>{view()}</ViewErrorBoundary>);
    expect(screen.getByRole('alert').textContent).toBe('This page could not be shown.Part of what is stored for it could not be read.');
    expect(screen.getByRole('link', { name: 'Back to courses' }).getAttribute('href')).toBe('/courses');
    expect(logged).toHaveBeenCalled();

    failing.now = false;
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(screen.getByText('Drawn')).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('on the course list offers no way back to itself', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    failing.now = true;
    render(<ViewErrorBoundary backToCourses={false}><FailsWhileDrawing content={null} /></ViewErrorBoundary>);
    expect(screen.getByRole('button', { name: 'Try again' })).toBeTruthy();
    expect(screen.queryByRole('link')).toBeNull();
  });

  it('a view that draws shows as it is', () => {
    render(<ViewErrorBoundary backToCourses><p>Fine</p></ViewErrorBoundary>);
    expect(screen.getByText('Fine')).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
