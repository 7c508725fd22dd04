import type { JSX } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';
import { releaseMediaElement } from '../media/release-media-element';
import { useMediaSource } from '../media/use-media-source';

export interface MediaPlayerProps {
  url: string;
  type: 'video' | 'audio';
  // Extra outer style for the video or audio element (not the placeholder).
  style?: JSX.CSSProperties;
}

interface MediaElementProps {
  source: string;
  type: 'video' | 'audio';
  style?: JSX.CSSProperties;
}

// One element for one source: when it goes (the player leaves, or the source changes and a
// new element takes its place) it gives up its file and decoder at once.
function MediaElement({ source, type, style }: MediaElementProps) {
  const element = useRef<HTMLVideoElement & HTMLAudioElement>(null);
  // A layout effect, so the element is known from the moment it is shown: one that leaves
  // before a frame is drawn is released too.
  useLayoutEffect(() => {
    const shown = element.current;
    return () => {
      if (shown) releaseMediaElement(shown);
    };
  }, []);
  if (type === 'video') {
    return <video ref={element} class="media-player__video" src={source} controls aria-label="Video content" style={style} />;
  }
  return <audio ref={element} class="media-player__audio" src={source} controls aria-label="Audio content" style={style} />;
}

// A video or audio clip of a lesson with the platform's controls, playing the local copy
// when there is one. A pulsing placeholder stands in until the source is known, and stays
// when it cannot be looked up.
export function MediaPlayer({ url, type, style }: MediaPlayerProps) {
  const media = useMediaSource(url);
  if (media.kind !== 'ready') {
    // A clip's placeholder takes the clip's box, so that nothing below moves when it comes.
    const shape = type === 'video' ? ' media-player__placeholder--video' : '';
    return <div class={`media-player__placeholder${shape} pulse`} role="img" aria-label="Loading media…" />;
  }
  return <MediaElement key={`${type}\u0000${media.source}`} source={media.source} type={type} style={style} />;
}
