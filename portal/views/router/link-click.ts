// Which clicks on a link the page handles itself. Everything else (a middle click, a
// click with Ctrl, Shift, Alt or Meta, a link meant for another window or for saving)
// is left to the web view's own link handling.

export interface LinkClick {
  button: number;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  metaKey: boolean;
  defaultPrevented: boolean;
}

export function isInPageClick(click: LinkClick, target: string | null = null, download = false): boolean {
  if (click.defaultPrevented || click.button !== 0) return false;
  if (click.ctrlKey || click.shiftKey || click.altKey || click.metaKey) return false;
  if (download) return false;
  return !target || target === '_self';
}
