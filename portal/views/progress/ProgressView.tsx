// The progress overview ("/progress"). Empty until the progress page is built.
export function ProgressView() {
  return null;
}
