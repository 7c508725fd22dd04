export type SyncStatusTextLine =
  | { readonly kind: 'failed'; readonly message: string }
  | { readonly kind: 'unsent'; readonly count: number }
  | { readonly kind: 'synced'; readonly at: number; readonly refused?: readonly string[] };

function lineText(line: SyncStatusTextLine, locale?: string): string {
  switch (line.kind) {
    case 'failed':
      return `Sync failed: ${line.message}`;
    case 'unsent':
      return `${line.count} not synced`;
    case 'synced': {
      const time = `Synced ${new Intl.DateTimeFormat(locale, { hour: 'numeric', minute: '2-digit' }).format(new Date(line.at))}`;
      // Courses the server no longer gives this account could not be refreshed: named, so the
      // student knows why they stay as they were.
      const refused = line.refused ?? [];
      return refused.length === 0 ? time : `${time} · Not available to you: ${refused.join(', ')}`;
    }
  }
}

// A live region that is always there, so that each new text is announced when it appears.
export function SyncStatusText({ line, locale }: { line: SyncStatusTextLine | null; locale?: string }) {
  const text = line ? lineText(line, locale) : '';
  return (
    <p class="sync-status" role="status" data-kind={line?.kind} title={text || undefined}>
      {text}
    </p>
  );
}
