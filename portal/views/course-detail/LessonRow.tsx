import { CheckCircleIcon } from '../icons';
import { Link } from '../router/Link';
import { lessonPath } from '../router/paths';

// What a row shows of a lesson.
export interface LessonRowLesson {
  id: string;
  // Absent when the server gave the lesson no position.
  order?: number;
  title: string;
}

export interface LessonRowProps {
  lesson: LessonRowLesson;
  courseId: string;
  completed: boolean;
}

// One lesson of the course page: the whole row is a link to the lesson.
export function LessonRow({ lesson, courseId, completed }: LessonRowProps) {
  return (
    <Link to={lessonPath(courseId, lesson.id)} class="lesson-row responsive-transition">
      <span class="lesson-row__name">
        {lesson.order === undefined ? null : <span class="lesson-row__order">#{String(lesson.order)}</span>}
        <span class="lesson-row__title">{lesson.title}</span>
      </span>
      {completed ? (
        <span class="lesson-row__done" role="img" aria-label="Completed">
          <CheckCircleIcon class="lesson-row__done-icon" />
        </span>
      ) : null}
    </Link>
  );
}
