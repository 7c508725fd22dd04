import { useMemo, useState } from 'preact/hooks';
import { groupByCourse, overviewOfGroups, topicsByCourse } from '../../data/progress/progress-overview';
import { useProgressLists } from '../../data/progress/progress-lists';
import { ProgressCourseCard } from './ProgressCourseCard';
import { ResultReview } from './ResultReview';
import './progress.css';

// The progress overview ("/progress"): everything is computed again from the live lists
// whenever one of them changes, also while the view is on screen.
export function ProgressView() {
  const { ready, courses, progress, results, lessonIdsByCourse } = useProgressLists();
  // Grouped again only when their own list changed, so a new result does not redraw the topics.
  const progressByCourse = useMemo(() => groupByCourse(progress), [progress]);
  const topics = useMemo(() => topicsByCourse(progressByCourse), [progressByCourse]);
  const resultsByCourse = useMemo(() => groupByCourse(results), [results]);
  // The attempt whose review is open; one at a time.
  const [reviewing, setReviewing] = useState<number | null>(null);
  const reviewed = reviewing === null ? undefined : results.find((result) => result.id === reviewing);
  const shown = overviewOfGroups(courses, lessonIdsByCourse, { progressByCourse, topicsByCourse: topics, resultsByCourse });
  return (
    <div class="progress-view">
      <h2 class="progress-view__heading">Your Progress</h2>
      {!ready ? null : shown.length === 0 ? (
        <p class="progress-view__empty">No downloaded courses yet. Download a course to start tracking progress.</p>
      ) : (
        <div class="progress-view__cards">
          {shown.map((item) => (
            <ProgressCourseCard
              key={item.course.id}
              title={item.course.title}
              completion={item.completion}
              avgScore={item.avgScore}
              entries={item.topics}
              results={item.results}
              reviewing={reviewed?.courseId === item.course.id ? reviewing : null}
              review={reviewed?.courseId === item.course.id ? <ResultReview courseId={reviewed.courseId} answers={reviewed.answers} /> : null}
              onReview={setReviewing}
            />
          ))}
        </div>
      )}
    </div>
  );
}
