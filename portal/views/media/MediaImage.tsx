import type { JSX } from 'preact';
import { useMediaSource } from './use-media-source';

export interface MediaImageProps {
  url: string;
  alt?: string;
  class?: string;
  style?: JSX.CSSProperties;
}

// An image of a downloaded course: drawn from the local copy when the media cache holds
// one, so that it shows offline, and from its network address otherwise (also when the
// local copy cannot be read). While the copy is looked up an empty box of the same class
// holds the image's place, so nothing below it moves when the picture arrives: the
// classes give these images a fixed height for that reason.
export function MediaImage({ url, alt = '', class: className, style }: MediaImageProps) {
  const media = useMediaSource(url);
  if (media.kind === 'resolving') return <span class={className} style={style} aria-hidden="true" />;
  const source = media.kind === 'ready' ? media.source : url;
  // Pictures from the server's origin or elsewhere are not told which page asked for them.
  return <img class={className} style={style} src={source} alt={alt} referrerpolicy="no-referrer" />;
}
