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
// local copy cannot be read). Nothing is drawn while the copy is looked up.
export function MediaImage({ url, alt = '', class: className, style }: MediaImageProps) {
  const media = useMediaSource(url);
  if (media.kind === 'resolving') return null;
  const source = media.kind === 'ready' ? media.source : url;
  return <img class={className} style={style} src={source} alt={alt} />;
}
