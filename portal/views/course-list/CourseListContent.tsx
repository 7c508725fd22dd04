import { CourseCard, type CourseCardCourse } from './CourseCard';
import './course-list.css';

export interface CourseListContentProps {
  // Absent while there is no result (still loading, or the query failed).
  courses: readonly CourseCardCourse[] | undefined;
  isLoading: boolean;
  online: boolean;
  progressOf: (courseId: string) => number;
}

const PLACEHOLDER_COUNT = 6;

function Placeholders() {
  return (
    <div class="course-grid" aria-busy="true">
      {Array.from({ length: PLACEHOLDER_COUNT }, (_, index) => (
        <div key={index} class="course-list__placeholder pulse" />
      ))}
    </div>
  );
}

// What to say when there is nothing to show depends on the connection, not on where the
// (empty) list came from.
function EmptyState({ online }: { online: boolean }) {
  return (
    <div class="course-list__empty">
      <span class="course-list__empty-sign" aria-hidden="true">
        {'\u{1F4DA}'}
      </span>
      {online ? (
        <>
          <p class="course-list__empty-title">No courses found.</p>
          <p class="course-list__empty-text">Your account has no courses assigned yet.</p>
        </>
      ) : (
        <>
          <p class="course-list__empty-title">No downloaded courses.</p>
          <p class="course-list__empty-text">
            Connect to the internet and tap <strong>Sync</strong> to download your courses for offline use.
          </p>
        </>
      )}
    </div>
  );
}

// The course list's page content for each state: placeholders, the cards, or the empty state.
export function CourseListContent({ courses, isLoading, online, progressOf }: CourseListContentProps) {
  if (isLoading) return <Placeholders />;
  if (!courses || courses.length === 0) return <EmptyState online={online} />;
  return (
    <section aria-labelledby="course-list-heading">
      <h2 class="course-list__heading" id="course-list-heading">
        Available Courses
      </h2>
      <div class="course-grid">
        {courses.map((course) => (
          <CourseCard key={course.id} course={course} progressPercent={progressOf(course.id)} />
        ))}
      </div>
    </section>
  );
}
