// @vitest-environment happy-dom
import { cleanup, render } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { renderLessonContent } from './render-lesson-content';

afterEach(cleanup);

// Each paragraph as its lines: the text between explicit line breaks.
function paragraphLines(block: Element): string[][] {
  return Array.from(block.querySelectorAll(':scope > p')).map((paragraph) => {
    const lines = [''];
    for (const node of Array.from(paragraph.childNodes)) {
      if (node.nodeName === 'BR') lines.push('');
      else lines[lines.length - 1] += node.textContent ?? '';
    }
    return lines;
  });
}

describe('renderLessonContent: plain text', () => {
  it.each([
    ['three line feeds make two paragraphs', 'alpha\n\n\nbeta', [['alpha'], ['beta']]],
    ['one line feed is a line break', 'alpha\nbeta', [['alpha', 'beta']]],
    ['CR LF CR LF is one paragraph of three lines', 'alpha\r\n\r\nbeta', [['alpha\r', '\r', 'beta']]],
    ['leading line feeds give an empty first paragraph', '\n\nalpha', [[''], ['alpha']]],
    ['spaces only are one paragraph of spaces', '   ', [['   ']]],
    ['markup characters after text are shown literally', 'a < b <i>x</i>', [['a < b <i>x</i>']]],
    ['a lone carriage return is no break', 'alpha\rbeta', [['alpha\rbeta']]],
  ])('%s', (_case, content, expected) => {
    const { container } = render(renderLessonContent(content));
    const block = container.querySelector('.lesson-content--text')!;
    expect(block).not.toBeNull();
    expect(paragraphLines(block)).toEqual(expected);
    expect(block.querySelector('i')).toBeNull();
  });
});

describe('renderLessonContent: markup', () => {
  it.each([
    ['two spaces before a paragraph', '  <p>Hello</p>', '  <p>Hello</p>'],
    ['tabs and line breaks before a heading', '\t\r\n<h2>Title</h2>\n<p>x</p>', '\t\r\n<h2>Title</h2>\n<p>x</p>'],
    ['a byte-order mark and a no-break space', '\uFEFF\u00A0<p>x</p>', '\uFEFF&nbsp;<p>x</p>'],
    ['an ideographic space', '\u3000<em>x</em>', '\u3000<em>x</em>'],
  ])('%s is markup, inserted untrimmed', (_case, content, html) => {
    const { container } = render(renderLessonContent(content));
    const block = container.querySelector('.lesson-content--markup')!;
    expect(block).not.toBeNull();
    expect(block.innerHTML).toBe(html);
  });

  it('new markup replaces the old nodes', () => {
    const { container, rerender } = render(renderLessonContent('<p>first</p>'));
    rerender(renderLessonContent('<p>second</p>'));
    expect(container.querySelector('.lesson-content--markup')!.innerHTML).toBe('<p>second</p>');
  });
});
