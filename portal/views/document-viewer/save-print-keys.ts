// The save and print shortcuts a document viewer swallows: Ctrl or Meta with "s" or "p"
// in either case. No other modifier is looked at, so Ctrl+Shift+S is caught too.
export function isSaveOrPrintKey(event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey'>): boolean {
  return (event.ctrlKey || event.metaKey) && (event.key === 's' || event.key === 'S' || event.key === 'p' || event.key === 'P');
}
