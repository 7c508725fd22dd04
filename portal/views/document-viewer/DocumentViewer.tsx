import type { JSX } from 'preact';
import { useContext, useEffect, useState } from 'preact/hooks';
import { loadDocument } from '../../data/documents/document-loader';
import { LocalStoreContext } from '../../data/store/page-store';
import { DocumentErrorBox, DocumentFrame, DocumentLoadingBox } from './DocumentBoxes';
import { useSavePrintGuard } from './use-save-print-guard';
import './document-viewer.css';

export interface DocumentViewerProps {
  url: string;
  title?: string;
  // Extra outer style (the space kept below), on whichever box is shown.
  style?: JSX.CSSProperties;
}

interface ViewerState {
  objectUrl: string | null;
  loading: boolean;
  error: string | null;
  // The shown document arrived but could not be kept for reading offline.
  notKept: boolean;
}

const LOADING: ViewerState = { objectUrl: null, loading: true, error: null, notKept: false };

// A failure with a text of its own shows that text, even an empty one.
function failureMessage(failure: unknown): string {
  const message = (failure as { message?: unknown } | null)?.message;
  return typeof message === 'string' ? message : 'Unknown error loading document.';
}

// One PDF document of a lesson, loaded from the local copy when there is one. While it is
// shown, in every state, the save and print shortcuts are swallowed.
export function DocumentViewer({ url, title = 'Document', style }: DocumentViewerProps) {
  const store = useContext(LocalStoreContext);
  const [state, setState] = useState<ViewerState>(LOADING);
  useSavePrintGuard();

  useEffect(() => {
    // Cancelled when the url changes or the viewer goes away: a load that ends later shows
    // nothing, and the object URL this load made is released.
    let cancelled = false;
    let objectUrl: string | null = null;
    setState(LOADING);
    loadDocument(url, store).then(
      ({ bytes, kept }) => {
        if (cancelled) return;
        objectUrl = URL.createObjectURL(bytes);
        setState({ objectUrl, loading: false, error: null, notKept: !kept });
      },
      (failure: unknown) => {
        if (!cancelled) setState({ objectUrl: null, loading: false, error: failureMessage(failure), notKept: false });
      },
    );
    return () => {
      cancelled = true;
      if (objectUrl) URL.revokeObjectURL(objectUrl);
    };
  }, [url, store]);

  if (state.loading) return <DocumentLoadingBox style={style} />;
  if (state.error !== null || !state.objectUrl) return <DocumentErrorBox message={state.error ?? ''} style={style} />;
  return <DocumentFrame objectUrl={state.objectUrl} title={title} notKept={state.notKept} style={style} />;
}
