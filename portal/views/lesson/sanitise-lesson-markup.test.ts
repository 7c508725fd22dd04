// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { sanitiseLessonMarkup } from './sanitise-lesson-markup';

function cleaned(markup: string): string {
  const holder = document.createElement('div');
  holder.append(sanitiseLessonMarkup(markup));
  return holder.innerHTML;
}

// The engine's own parser is exercised in Chromium (tests/browser); this table pins the
// allow-list decisions.
describe('sanitiseLessonMarkup', () => {
  it.each([
    ['a script, with its text', '<p>a</p><script>alert(1)</script>', '<p>a</p>'],
    ['event handlers', '<p onclick="x()" onmouseover="y()">a</p>', '<p>a</p>'],
    ['a javascript: link loses its address', '<a href="javascript:alert(1)">go</a>', '<a>go</a>'],
    ['a relative link loses its address', '<a href="/login">go</a>', '<a>go</a>'],
    ['a web link is kept and opens nothing of the page', '<a href="https://example.org/x" target="_top" ping="https://t">go</a>', '<a href="https://example.org/x" rel="noopener noreferrer">go</a>'],
    ['<base>', '<base href="https://evil.example/"><p>a</p>', '<p>a</p>'],
    ['a meta refresh', '<meta http-equiv="refresh" content="0;url=https://evil.example"><p>a</p>', '<p>a</p>'],
    ['a form keeps its text, loses its action and controls', '<form action="https://evil.example"><p>Name</p><input name="n"><button formaction="https://e">Go</button></form>', '<p>Name</p>'],
    ['<style> and <link>', '<style>header{display:none}</style><link rel="stylesheet" href="https://e/x.css"><p>a</p>', '<p>a</p>'],
    ['frames', '<iframe srcdoc="<script>parent.x=1</script>"></iframe><p>a</p>', '<p>a</p>'],
    ['svg (its scripts are tried in Chromium)', '<svg><circle r="4"></circle></svg><p>a</p>', '<p>a</p>'],
    ['a fixed overlay keeps its colour only', '<div style="position: fixed; inset: 0; z-index: 9999; background-color: red">x</div>', '<div style="background-color: red">x</div>'],
    ['ids and classes', '<p id="root" class="no-print">a</p>', '<p>a</p>'],
    ['comments', '<p>a<!-- hidden --></p>', '<p>a</p>'],
    ['an unknown element keeps its text', '<blink><b>a</b></blink>', '<b>a</b>'],
    ['an image from the web', '<img src="https://cdn.example/a.png" alt="A" onerror="x()" srcset="https://e/b.png 2x">', '<img src="https://cdn.example/a.png" alt="A" referrerpolicy="no-referrer">'],
    ['an image asking to send its page address', '<img src="https://cdn.example/a.png" referrerpolicy="unsafe-url">', '<img src="https://cdn.example/a.png" referrerpolicy="no-referrer">'],
    ['an image from a data address', '<img src="data:image/svg+xml,<svg/>" alt="">', '<img alt="" referrerpolicy="no-referrer">'],
    ['a background image', '<p style="background-image: url(https://e/t.png); color: blue">a</p>', '<p style="color: blue">a</p>'],
    [
      'ordinary formatting',
      '<h2>T</h2><ul><li><strong>s</strong> <em>e</em></li></ul><table><tbody><tr><td colspan="2">c</td></tr></tbody></table><p style="color: green">g</p>',
      '<h2>T</h2><ul><li><strong>s</strong> <em>e</em></li></ul><table><tbody><tr><td colspan="2">c</td></tr></tbody></table><p style="color: green">g</p>',
    ],
  ])('%s', (_case, markup, expected) => {
    expect(cleaned(markup)).toBe(expected);
  });
});
