import { useEffect, useState } from 'preact/hooks';
import { getMediaSource } from '../../data/media/media-cache';
import { fireAndForget } from '../../fire-and-forget';

export type MediaSourceState =
  | { readonly kind: 'resolving' }
  | { readonly kind: 'ready'; readonly source: string }
  | { readonly kind: 'failed' };

interface Resolved {
  url: string;
  state: MediaSourceState;
}

const RESOLVING: MediaSourceState = { kind: 'resolving' };

// Where a media element takes its file from: an object URL of the local copy when the
// media cache holds one, the network address otherwise. The object URL belongs to the
// caller for as long as it shows this url: it is released when the url changes or the
// caller goes away, and one that arrives after that is released at once, never shown.
export function useMediaSource(url: string): MediaSourceState {
  const [resolved, setResolved] = useState<Resolved | null>(null);

  useEffect(() => {
    let current = true;
    let objectUrl: string | null = null;
    const lookup = getMediaSource(url).then(
      (source) => {
        const owned = source.startsWith('blob:');
        if (!current) {
          if (owned) URL.revokeObjectURL(source);
          return;
        }
        if (owned) objectUrl = source;
        setResolved({ url, state: { kind: 'ready', source } });
      },
      (failure: unknown) => {
        if (current) setResolved({ url, state: { kind: 'failed' } });
        throw failure;
      },
    );
    fireAndForget(lookup, `Looking up the local copy of ${url}`);
    return () => {
      current = false;
      if (objectUrl) URL.revokeObjectURL(objectUrl);
    };
  }, [url]);

  // A source found for an earlier url is never shown for this one.
  return resolved && resolved.url === url ? resolved.state : RESOLVING;
}
