// How a lesson's text content is read: markup or plain text, and plain text cut into
// paragraphs and lines. Pure.

// Markup when the first character after leading white space (any Unicode white space,
// a byte-order mark included) is "<".
export function isLessonMarkup(content: string): boolean {
  return content.trimStart().startsWith('<');
}

// Paragraphs at every run of two or more line feeds, lines at each single line feed.
// A carriage return is no line break and stays in the text.
export function plainTextParagraphs(content: string): string[][] {
  return content.split(/\n{2,}/).map((paragraph) => paragraph.split('\n'));
}
