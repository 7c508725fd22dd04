// Lesson markup comes from the content server and is shown as markup. The security policy
// already refuses scripts; this keeps out what would act on the page around the lesson:
// <base> (moves relative requests), <meta> (a refresh navigates the window), forms, style
// sheets, frames, embedded objects, and inline styles that lift an element out of the
// lesson's box. What remains is ordinary formatting.
//
// The browser's own parser reads the markup into an inert template (nothing loads, nothing
// runs), and the tree is then cut down to an allow-list. The caller inserts the resulting
// nodes as they are: they are never serialised and parsed again, which is where a
// sanitised text could turn into something else.

// Removed together with everything inside them.
const DROPPED_WITH_CONTENT = new Set([
  'script', 'style', 'template', 'noscript', 'iframe', 'frame', 'frameset', 'noframes', 'object', 'embed',
  'applet', 'base', 'meta', 'link', 'title', 'head', 'svg', 'math', 'textarea', 'select', 'option', 'optgroup',
  'button', 'input', 'datalist', 'output', 'xmp', 'noembed', 'plaintext', 'video', 'audio', 'source', 'track',
  'canvas', 'portal', 'dialog', 'slot',
]);

// Kept, with the attributes listed for them (plus the ones every element may have).
const ALLOWED_ELEMENTS: Record<string, readonly string[]> = {
  a: ['href'],
  abbr: [],
  article: [],
  aside: [],
  b: [],
  bdi: [],
  bdo: [],
  blockquote: ['cite'],
  br: [],
  caption: [],
  cite: [],
  code: [],
  col: ['span'],
  colgroup: ['span'],
  dd: [],
  del: ['cite', 'datetime'],
  details: ['open'],
  dfn: [],
  div: [],
  dl: [],
  dt: [],
  em: [],
  figcaption: [],
  figure: [],
  footer: [],
  h1: [], h2: [], h3: [], h4: [], h5: [], h6: [],
  header: [],
  hr: [],
  i: [],
  img: ['src', 'alt', 'width', 'height'],
  ins: ['cite', 'datetime'],
  kbd: [],
  li: ['value'],
  mark: [],
  ol: ['start', 'reversed', 'type'],
  p: [],
  pre: [],
  q: ['cite'],
  rp: [], rt: [], ruby: [],
  s: [],
  samp: [],
  section: [],
  small: [],
  span: [],
  strong: [],
  sub: [],
  summary: [],
  sup: [],
  table: [],
  tbody: [],
  td: ['colspan', 'rowspan', 'headers'],
  tfoot: [],
  th: ['colspan', 'rowspan', 'headers', 'scope', 'abbr'],
  thead: [],
  time: ['datetime'],
  tr: [],
  u: [],
  ul: [],
  var: [],
  wbr: [],
};

const GLOBAL_ATTRIBUTES = ['title', 'lang', 'dir', 'style'];
const URL_ATTRIBUTES = new Set(['href', 'src', 'cite']);

// Links may lead to web pages and mail; images load from the web or from bytes already in memory.
const LINK_SCHEMES = new Set(['http:', 'https:', 'mailto:']);
const IMAGE_SCHEMES = new Set(['http:', 'https:', 'blob:']);

// Inline style properties that only change how text and boxes look inside the lesson.
// Positioning, transforms, z-order and anything that loads a resource are left out.
const ALLOWED_STYLE_PREFIXES = [
  'color', 'background-color', 'font-', 'text-align', 'text-decoration', 'text-indent', 'text-transform',
  'vertical-align', 'line-height', 'letter-spacing', 'word-spacing', 'white-space', 'margin', 'padding',
  'border', 'width', 'min-width', 'max-width', 'height', 'min-height', 'max-height', 'list-style-type',
  'list-style-position', 'float', 'clear',
];

function styleAllowed(property: string): boolean {
  return ALLOWED_STYLE_PREFIXES.some((prefix) => property === prefix || (prefix.endsWith('-') ? property.startsWith(prefix) : property.startsWith(`${prefix}-`)));
}

const HTML_NAMESPACE = 'http://www.w3.org/1999/xhtml';

function urlAllowed(attribute: string, value: string, element: string): boolean {
  let parsed: URL;
  try {
    // Only absolute addresses: a relative one would point into the application itself.
    parsed = new URL(value.trim());
  } catch {
    return false;
  }
  const schemes = element === 'img' && attribute === 'src' ? IMAGE_SCHEMES : LINK_SCHEMES;
  return schemes.has(parsed.protocol);
}

function cleanStyle(element: HTMLElement): void {
  const style = element.style;
  const kept: string[] = [];
  for (let i = 0; i < style.length; i++) {
    const property = style.item(i);
    const value = style.getPropertyValue(property);
    if (!styleAllowed(property) || /url\s*\(|expression\s*\(/i.test(value)) continue;
    const priority = style.getPropertyPriority(property);
    kept.push(`${property}: ${value}${priority ? ' !important' : ''}`);
  }
  if (kept.length === 0) element.removeAttribute('style');
  else element.setAttribute('style', kept.join('; '));
}

function cleanAttributes(element: Element, tag: string): void {
  const allowed = ALLOWED_ELEMENTS[tag] ?? [];
  for (const attribute of Array.from(element.attributes)) {
    const name = attribute.name.toLowerCase();
    const keep =
      attribute.namespaceURI === null &&
      (GLOBAL_ATTRIBUTES.includes(name) || allowed.includes(name)) &&
      (!URL_ATTRIBUTES.has(name) || urlAllowed(name, attribute.value, tag));
    if (!keep) element.removeAttribute(attribute.name);
  }
  if (element.hasAttribute('style')) cleanStyle(element as HTMLElement);
  if (tag === 'a' && element.hasAttribute('href')) element.setAttribute('rel', 'noopener noreferrer');
  // A picture from another site is not told which lesson page asked for it. Set here, before
  // the nodes join the page, so the first request already goes without a referrer.
  if (tag === 'img') element.setAttribute('referrerpolicy', 'no-referrer');
}

function cleanChildren(parent: ParentNode): void {
  for (const node of Array.from(parent.childNodes)) {
    if (node.nodeType === Node.TEXT_NODE) continue;
    if (node.nodeType !== Node.ELEMENT_NODE) {
      node.parentNode?.removeChild(node);
      continue;
    }
    const element = node as Element;
    const tag = element.localName;
    if (element.namespaceURI !== HTML_NAMESPACE || DROPPED_WITH_CONTENT.has(tag)) {
      element.remove();
      continue;
    }
    cleanChildren(element);
    if (Object.hasOwn(ALLOWED_ELEMENTS, tag)) {
      cleanAttributes(element, tag);
    } else {
      // An element of no known use (a form, a custom tag): its text stays, the element goes.
      element.replaceWith(...Array.from(element.childNodes));
    }
  }
}

// The lesson's markup as inert nodes of the page's document, ready to be inserted.
export function sanitiseLessonMarkup(markup: string): DocumentFragment {
  const template = document.createElement('template');
  template.innerHTML = markup;
  const fragment = template.content;
  cleanChildren(fragment);
  return document.importNode(fragment, true);
}
