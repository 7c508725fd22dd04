// Which viewer a lesson's media URL gets, judged by its address alone. Pure.

export type MediaKind = 'pdf' | 'video' | 'image' | 'audio';

const VIDEO = ['mp4', 'webm', 'ogv'];
const IMAGE = ['jpg', 'png', 'jpeg'];
const AUDIO = ['mp3', 'wav', 'ogg', 'm4a', 'aac'];

function endsWithExtension(path: string, extensions: readonly string[]): boolean {
  return extensions.some((extension) => path.endsWith(`.${extension}`));
}

// The query is cut off, a fragment is not: "a.mp4#t=10" names no known extension and so
// falls through to "pdf", like every address that says nothing clearer. The checks run in
// this order, so a "/pdf" anywhere in the path wins over any extension.
export function mediaKindOf(url: string): MediaKind {
  const queryAt = url.indexOf('?');
  const path = (queryAt < 0 ? url : url.slice(0, queryAt)).toLowerCase();
  if (path.endsWith('.pdf') || path.includes('/pdf')) return 'pdf';
  if (endsWithExtension(path, VIDEO)) return 'video';
  if (endsWithExtension(path, IMAGE)) return 'image';
  if (endsWithExtension(path, AUDIO)) return 'audio';
  return 'pdf';
}
