import { useLayoutEffect, useRef } from 'preact/hooks';
import { sanitiseLessonMarkup } from './sanitise-lesson-markup';

// The lesson's markup, cleaned, inserted as nodes into one block. Preact never looks
// inside the block; the nodes are replaced whenever the markup changes.
export function LessonMarkup({ markup }: { markup: string }) {
  const block = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    block.current?.replaceChildren(sanitiseLessonMarkup(markup));
  }, [markup]);
  return <div ref={block} class="lesson-content lesson-content--markup" />;
}
