import type { JSX } from 'preact';
import { useMediaSource } from '../media/use-media-source';

export interface MediaPlayerProps {
  url: string;
  type: 'video' | 'audio';
  // Extra outer style for the video or audio element (not the placeholder).
  style?: JSX.CSSProperties;
}

// A video or audio clip of a lesson with the platform's controls, playing the local copy
// when there is one. A pulsing placeholder stands in until the source is known, and stays
// when it cannot be looked up.
export function MediaPlayer({ url, type, style }: MediaPlayerProps) {
  const media = useMediaSource(url);
  if (media.kind !== 'ready') return <div class="media-player__placeholder pulse" role="img" aria-label="Loading media…" />;
  if (type === 'video') {
    return <video class="media-player__video" src={media.source} controls aria-label="Video content" style={style} />;
  }
  return <audio class="media-player__audio" src={media.source} controls aria-label="Audio content" style={style} />;
}
