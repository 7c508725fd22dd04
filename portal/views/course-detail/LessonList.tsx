import { Component } from 'preact';
import { useEffect, useMemo, useState } from 'preact/hooks';
import { LessonRow, type LessonRowLesson } from './LessonRow';

// Rows drawn per turn of the page. A course of thousands of lessons is drawn a chunk at a
// time, the first chunk (more than a screen) at once: the student sees the first rows at
// once and the page never stops answering, and every row ends up in the page, so Tab and a
// screen reader reach every lesson as before.
export const ROWS_PER_CHUNK = 100;

interface LessonChunkProps {
  lessons: readonly LessonRowLesson[];
  courseId: string;
  // One letter per row: whether it carries the completed mark.
  marks: string;
}

// A chunk is drawn again only when its lessons or their marks change, so drawing the next
// chunk does not go over the ones before.
class LessonChunk extends Component<LessonChunkProps> {
  override shouldComponentUpdate(next: LessonChunkProps): boolean {
    return next.lessons !== this.props.lessons || next.marks !== this.props.marks || next.courseId !== this.props.courseId;
  }

  override render() {
    const { lessons, courseId, marks } = this.props;
    return lessons.map((lesson, index) => <LessonRow key={lesson.id} lesson={lesson} courseId={courseId} completed={marks[index] === '1'} />);
  }
}

export interface LessonListProps {
  lessons: readonly LessonRowLesson[];
  courseId: string;
  isCompleted: (lessonId: string) => boolean;
}

export function LessonList({ lessons, courseId, isCompleted }: LessonListProps) {
  const chunks = useMemo(() => {
    const parts: LessonRowLesson[][] = [];
    for (let start = 0; start < lessons.length; start += ROWS_PER_CHUNK) parts.push(lessons.slice(start, start + ROWS_PER_CHUNK));
    return parts;
  }, [lessons]);
  const [drawn, setDrawn] = useState(1);
  useEffect(() => {
    if (drawn >= chunks.length) return;
    const turn = setTimeout(() => setDrawn(drawn + 1), 0);
    return () => clearTimeout(turn);
  }, [drawn, chunks.length]);
  return (
    <>
      {chunks.slice(0, drawn).map((chunk, index) => (
        <LessonChunk key={index} lessons={chunk} courseId={courseId} marks={chunk.map((lesson) => (isCompleted(lesson.id) ? '1' : '0')).join('')} />
      ))}
    </>
  );
}
