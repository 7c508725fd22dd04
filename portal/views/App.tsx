import type { ComponentChildren } from 'preact';
import { AssessmentView } from './assessment/AssessmentView';
import { CourseDetailView } from './course-detail/CourseDetailView';
import { CourseListView } from './course-list/CourseListView';
import { AppFrame } from './frame/AppFrame';
import { ViewErrorBoundary } from './frame/ViewErrorBoundary';
import { LessonView } from './lesson/LessonView';
import { ProgressView } from './progress/ProgressView';
import { ROUTE_PATHS } from './router/paths';
import { Redirect } from './router/Redirect';
import { matchRoute, type RouteMatch } from './router/route-table';
import { useLocation } from './router/Router';
import { SessionGuard } from './session/SessionGuard';
import { SignInView } from './sign-in/SignInView';
import { SyncControl } from './sync/SyncControl';

function guardedView({ route, params }: RouteMatch): ComponentChildren {
  const courseId = params.courseId ?? '';
  switch (route.name) {
    case 'home':
      return <Redirect to={ROUTE_PATHS.courses} />;
    case 'courses':
      return <CourseListView />;
    case 'course':
      return <CourseDetailView courseId={courseId} />;
    case 'lesson':
      return <LessonView courseId={courseId} lessonId={params.lessonId ?? ''} />;
    case 'assessment':
      return <AssessmentView courseId={courseId} />;
    case 'progress':
      return <ProgressView />;
    case 'login':
      return null;
  }
}

// The route table turned into the page. The guard and the frame are one layout shared
// by all guarded routes: they stay mounted while the student moves between those, and
// only the view inside the content area changes.
export function App() {
  const { pathname } = useLocation();
  const match = matchRoute(pathname);
  if (!match) return null;
  if (!match.route.guarded) return <SignInView />;

  // Keyed by route and parameters, so that moving to another course or lesson starts
  // its view afresh instead of carrying over the previous one's state.
  const viewKey = [match.route.name, ...Object.values(match.params)].join('\u0000');
  return (
    <SessionGuard>
      <AppFrame syncControl={<SyncControl />}>
        <div class="route-view" data-route={match.route.name} key={viewKey}>
          <ViewErrorBoundary backToCourses={match.route.name !== 'courses'}>{guardedView(match)}</ViewErrorBoundary>
        </div>
      </AppFrame>
    </SessionGuard>
  );
}
