import { Component, type ComponentChildren } from 'preact';
import { Link } from '../router/Link';
import { ROUTE_PATHS } from '../router/paths';
import './view-error.css';

export interface ViewErrorBoundaryProps {
  children?: ComponentChildren;
  // Off on the course list itself, where "back" would lead to the same failing page.
  backToCourses: boolean;
}

interface ViewErrorBoundaryState {
  failed: boolean;
}

// Around each routed view: a view that throws while drawing (stored content of a shape
// nobody foresaw) leaves a short message and a way on instead of a blank content area,
// while the frame around it keeps working.
export class ViewErrorBoundary extends Component<ViewErrorBoundaryProps, ViewErrorBoundaryState> {
  override state: ViewErrorBoundaryState = { failed: false };

  static override getDerivedStateFromError(): ViewErrorBoundaryState {
    return { failed: true };
  }

  override componentDidCatch(error: unknown): void {
    console.error('a page of the portal could not be drawn:', error);
  }

  override render({ children, backToCourses }: ViewErrorBoundaryProps, { failed }: ViewErrorBoundaryState) {
    if (!failed) return children;
    return (
      <div class="view-error">
        <div role="alert">
          <p class="view-error__title">This page could not be shown.</p>
          <p class="view-error__text">Part of what is stored for it could not be read.</p>
        </div>
        <div class="view-error__actions">
          <button type="button" class="outline-button" onClick={() => this.setState({ failed: false })}>
            Try again
          </button>
          {backToCourses ? (
            <Link to={ROUTE_PATHS.courses} class="filled-button view-error__back">
              Back to courses
            </Link>
          ) : null}
        </div>
      </div>
    );
  }
}
