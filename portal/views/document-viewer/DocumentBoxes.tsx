import type { JSX } from 'preact';
import { DocumentIcon, PdfFileIcon, SpinnerIcon } from '../icons';

// What the document viewer draws in each of its states. Presentational: no loading here.

type OuterStyle = JSX.CSSProperties | undefined;

// The open parameters ask the PDF display for no toolbar, no navigation panes and a scroll bar.
export const PDF_OPEN_PARAMETERS = '#toolbar=0&navpanes=0&scrollbar=1';

export function DocumentLoadingBox({ style }: { style: OuterStyle }) {
  return (
    <div class="document-viewer__loading" style={style} role="status">
      <SpinnerIcon class="document-viewer__spinner spin" />
      <span class="document-viewer__loading-text">Loading document…</span>
    </div>
  );
}

export function DocumentErrorBox({ message, style }: { message: string; style: OuterStyle }) {
  return (
    <div class="document-viewer__error" style={style} role="alert">
      <DocumentIcon class="document-viewer__error-icon" />
      <p class="document-viewer__error-title">Could not load the document</p>
      {message !== '' ? <p class="document-viewer__error-message">{message}</p> : null}
    </div>
  );
}

function withoutContextMenu(event: MouseEvent): void {
  event.preventDefault();
}

export interface DocumentFrameProps {
  objectUrl: string;
  title: string;
  // The document arrived but could not be kept: say it will not be there offline.
  notKept?: boolean;
  style: OuterStyle;
}

// The document itself: a frame with a title bar over the inline PDF object, left out when
// the page is printed and without a context menu.
export function DocumentFrame({ objectUrl, title, notKept = false, style }: DocumentFrameProps) {
  return (
    <div class="document-viewer no-print" style={style} onContextMenu={withoutContextMenu}>
      <div class="document-viewer__title-bar">
        <PdfFileIcon class="document-viewer__pdf-icon" />
        <span class="document-viewer__title">{title}</span>
        {notKept ? (
          <span class="document-viewer__not-kept" role="status">
            Not saved for offline reading
          </span>
        ) : null}
      </div>
      <object class="document-viewer__pdf" data={objectUrl + PDF_OPEN_PARAMETERS} type="application/pdf" aria-label={`PDF: ${title}`}>
        <p class="document-viewer__fallback">Your browser cannot display this PDF inline.</p>
      </object>
    </div>
  );
}
