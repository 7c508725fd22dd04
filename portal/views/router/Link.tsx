import type { AnchorHTMLAttributes, TargetedMouseEvent } from 'preact';
import { isCurrentLocation, navigate } from './history';
import { isInPageClick } from './link-click';

export interface LinkProps extends Omit<AnchorHTMLAttributes<HTMLAnchorElement>, 'href'> {
  to: string;
}

// An ordinary anchor (so its address shows and other clicks behave as the web view
// does) whose plain primary clicks move within the page instead of loading it again.
export function Link({ to, onClick, ...rest }: LinkProps) {
  const handleClick = (event: TargetedMouseEvent<HTMLAnchorElement>) => {
    onClick?.(event);
    const anchor = event.currentTarget;
    if (!isInPageClick(event, anchor.getAttribute('target'), anchor.hasAttribute('download'))) return;
    event.preventDefault();
    // Following a link to where we already are must not pile up identical entries.
    navigate(to, { replace: isCurrentLocation(to) });
  };
  return <a {...rest} href={to} onClick={handleClick} />;
}
