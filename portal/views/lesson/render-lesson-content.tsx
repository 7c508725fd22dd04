import type { VNode } from 'preact';
import { LessonMarkup } from './LessonMarkup';
import { isLessonMarkup, plainTextParagraphs } from './lesson-text';

// The block that shows a lesson's text content: its markup, untrimmed, or its plain text
// as paragraphs whose lines are shown literally, split by explicit line breaks.
export function renderLessonContent(content: string): VNode {
  if (isLessonMarkup(content)) return <LessonMarkup markup={content} />;
  return (
    <div class="lesson-content lesson-content--text">
      {plainTextParagraphs(content).map((lines, paragraph) => (
        <p key={paragraph}>
          {lines.map((line, index) => (index === 0 ? line : [<br key={index} />, line]))}
        </p>
      ))}
    </div>
  );
}
