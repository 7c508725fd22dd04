// @vitest-environment happy-dom
import { cleanup, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const pending = new Map<string, { resolve: (loaded: { bytes: Blob; kept: boolean }) => void; reject: (failure: unknown) => void }>();
vi.mock('../../data/documents/document-loader', () => ({
  loadDocument: (url: string) => new Promise((resolve, reject) => pending.set(url, { resolve, reject })),
}));
const { DocumentViewer } = await import('./DocumentViewer');

const made: string[] = [];
const released: string[] = [];
beforeEach(() => {
  pending.clear();
  made.length = 0;
  released.length = 0;
  let counter = 0;
  vi.spyOn(URL, 'createObjectURL').mockImplementation(() => {
    const url = `blob:test/${++counter}`;
    made.push(url);
    return url;
  });
  vi.spyOn(URL, 'revokeObjectURL').mockImplementation((url: string) => void released.push(url));
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

async function settle(url: string, outcome: { bytes: Blob } | { failure: unknown }): Promise<void> {
  await waitFor(() => expect(pending.has(url)).toBe(true));
  const load = pending.get(url)!;
  if ('bytes' in outcome) load.resolve({ bytes: outcome.bytes, kept: true });
  else load.reject(outcome.failure);
}

describe('DocumentViewer failures', () => {
  it.each([
    ['an error with a message shows it', new Error('HTTP 500 \u2014 could not download the document.'), 'HTTP 500 \u2014 could not download the document.'],
    ['a failure without a message of its own', 'just a text', 'Unknown error loading document.'],
    ['a failure that is nothing at all', undefined, 'Unknown error loading document.'],
    ['an error with an empty message shows no message line', new Error(''), null],
  ])('%s', async (_case, failure, message) => {
    render(<DocumentViewer url="https://s/a.pdf" />);
    expect(screen.getByText('Loading document…')).toBeTruthy();
    await settle('https://s/a.pdf', { failure });
    await screen.findByText('Could not load the document');
    const line = document.querySelector('.document-viewer__error-message');
    expect(line?.textContent ?? null).toBe(message);
  });
});

describe('DocumentViewer, a document that could not be kept', () => {
  it('shows the document that arrived, saying it is not saved for offline reading', async () => {
    render(<DocumentViewer url="https://s/a.pdf" title="Notes" />);
    await waitFor(() => expect(pending.has('https://s/a.pdf')).toBe(true));
    pending.get('https://s/a.pdf')!.resolve({ bytes: new Blob(['a']), kept: false });
    await waitFor(() => expect(document.querySelector('object')?.getAttribute('data')).toBe('blob:test/1#toolbar=0&navpanes=0&scrollbar=1'));
    expect(screen.getByRole('status').textContent).toBe('Not saved for offline reading');
    expect(screen.queryByText('Could not load the document')).toBeNull();
  });
});

describe('DocumentViewer cancellation', () => {
  it('a load for an earlier url that ends late shows nothing and keeps no object URL', async () => {
    const { rerender } = render(<DocumentViewer url="https://s/old.pdf" title="Notes" />);
    await waitFor(() => expect(pending.has('https://s/old.pdf')).toBe(true));
    rerender(<DocumentViewer url="https://s/new.pdf" title="Notes" />);
    await settle('https://s/new.pdf', { bytes: new Blob(['new']) });
    await waitFor(() => expect(document.querySelector('object')?.getAttribute('data')).toBe('blob:test/1#toolbar=0&navpanes=0&scrollbar=1'));
    pending.get('https://s/old.pdf')!.resolve({ bytes: new Blob(['old']), kept: true });
    await Promise.resolve();
    expect(made).toEqual(['blob:test/1']);
    expect(document.querySelector('object')?.getAttribute('data')).toBe('blob:test/1#toolbar=0&navpanes=0&scrollbar=1');
  });

  it('changing the url releases the shown object URL; going away releases the next one', async () => {
    const { rerender, unmount } = render(<DocumentViewer url="https://s/a.pdf" />);
    await settle('https://s/a.pdf', { bytes: new Blob(['a']) });
    await waitFor(() => expect(made).toEqual(['blob:test/1']));
    rerender(<DocumentViewer url="https://s/b.pdf" />);
    expect(released).toEqual(['blob:test/1']);
    expect(screen.getByText('Loading document…')).toBeTruthy();
    await settle('https://s/b.pdf', { bytes: new Blob(['b']) });
    await waitFor(() => expect(made).toEqual(['blob:test/1', 'blob:test/2']));
    unmount();
    expect(released).toEqual(['blob:test/1', 'blob:test/2']);
  });
});
