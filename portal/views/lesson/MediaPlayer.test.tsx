// @vitest-environment happy-dom
import { cleanup, render, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../data/media/media-cache', () => ({
  getMediaSource: (url: string) => Promise.resolve(`blob:local/${url}`),
}));
const { MediaPlayer } = await import('./MediaPlayer');

let loads: HTMLMediaElement[] = [];
beforeEach(() => {
  loads = [];
  vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
  vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => {});
  vi.spyOn(HTMLMediaElement.prototype, 'load').mockImplementation(function (this: HTMLMediaElement) {
    loads.push(this);
  });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

async function shownElement(container: Element, selector: string, source: string): Promise<HTMLMediaElement> {
  return waitFor(() => {
    const element = container.querySelector<HTMLMediaElement>(selector);
    expect(element?.getAttribute('src')).toBe(source);
    return element!;
  });
}

describe('MediaPlayer lets go of its file', () => {
  it.each([['video'], ['audio']] as const)('a %s element drops its source and reloads when the player goes', async (type) => {
    const { container, unmount } = render(<MediaPlayer url="clip" type={type} />);
    const element = await shownElement(container, type, 'blob:local/clip');

    unmount();

    expect(element.hasAttribute('src')).toBe(false);
    expect(loads).toEqual([element]);
  });

  it('a new url gets a new element and the old one is released', async () => {
    const { container, rerender } = render(<MediaPlayer url="first" type="video" />);
    const first = await shownElement(container, 'video', 'blob:local/first');

    rerender(<MediaPlayer url="second" type="video" />);
    const second = await shownElement(container, 'video', 'blob:local/second');

    expect(second).not.toBe(first);
    expect(first.hasAttribute('src')).toBe(false);
    expect(loads).toEqual([first]);
    expect(second.getAttribute('src')).toBe('blob:local/second');
  });
});
