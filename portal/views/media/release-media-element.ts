// Makes a video or audio element let go of its file and its decoder now. A removed element
// keeps both until the engine collects it, which may be many visits later; dropping the
// source and reloading is the platform's way to free them at once.
export function releaseMediaElement(element: HTMLMediaElement): void {
  element.pause();
  element.removeAttribute('src');
  element.load();
}
