import { Component, type ComponentChildren } from 'preact';
import { ProgressBar } from '../widgets/ProgressBar';
import { resultDate } from './result-date';

export interface ProgressCourseCardProps {
  title: string;
  // Absent while none of the course's lessons is stored.
  completion: number | undefined;
  // Absent before the first attempt at the assessment.
  avgScore: number | undefined;
  // One row per lesson, with its latest figures.
  entries: readonly { id: number; topic: string; completionPercent: number; score: number }[];
  results: readonly { id: number; completedAt: number; score: number }[];
  // The attempt whose review is open, if one of this course's is, and its review.
  reviewing?: number | null;
  review?: ComponentChildren;
  onReview?: (resultId: number | null) => void;
}

type Entries = ProgressCourseCardProps['entries'];
type Results = ProgressCourseCardProps['results'];

// Drawn again only when handed another list: thousands of rows stay put while the rest changes.
class TopicRows extends Component<{ entries: Entries }> {
  override shouldComponentUpdate(next: { entries: Entries }): boolean {
    return next.entries !== this.props.entries;
  }

  override render({ entries }: { entries: Entries }) {
    return (
      <div class="progress-card__section">
        <h4 class="progress-card__heading">Topics</h4>
        <ul class="progress-card__rows">
          {entries.map((entry) => (
            <li key={entry.id} class="progress-card__row">
              <span>{entry.topic}</span>
              <span class="tabular-nums">
                {entry.completionPercent}% complete · {entry.score}% score
              </span>
            </li>
          ))}
        </ul>
      </div>
    );
  }
}

type HistoryProps = Pick<ProgressCourseCardProps, 'results' | 'reviewing' | 'review' | 'onReview'>;

class HistoryRows extends Component<HistoryProps> {
  override shouldComponentUpdate(next: HistoryProps): boolean {
    return next.results !== this.props.results || next.reviewing !== this.props.reviewing || next.review !== this.props.review;
  }

  override render({ results, reviewing, review, onReview }: HistoryProps) {
    return (
      <div class="progress-card__section">
        <h4 class="progress-card__heading">Assessment History</h4>
        <ul class="progress-card__rows">
          {results.map((result) => (
            <li key={result.id}>
              <div class="progress-card__row">
                <span>{resultDate(result.completedAt)}</span>
                <span class="progress-card__result">
                  <span class="progress-card__score tabular-nums">{result.score}%</span>
                  {onReview ? (
                    <button type="button" class="progress-card__review" aria-expanded={reviewing === result.id} onClick={() => onReview(reviewing === result.id ? null : result.id)}>
                      Review
                    </button>
                  ) : null}
                </span>
              </div>
              {reviewing === result.id ? review : null}
            </li>
          ))}
        </ul>
      </div>
    );
  }
}

// A figure that cannot be drawn yet: its label, and in place of the number what is missing.
// A bar at 0 would claim a figure the student does not have.
function FigureNote({ label, note }: { label: string; note: string }) {
  return (
    <p class="progress-card__figure-note">
      <span>{label}</span>
      <span>{note}</span>
    </p>
  );
}

// One downloaded course: its two figures, the recorded topics and the assessment attempts.
export function ProgressCourseCard({ title, completion, avgScore, entries, results, ...history }: ProgressCourseCardProps) {
  return (
    <article class="progress-card">
      <h3 class="progress-card__title">{title}</h3>
      <div class="progress-card__bars">
        {completion === undefined ? <FigureNote label="Completion" note="No lessons yet" /> : <ProgressBar label="Completion" value={completion} />}
        {avgScore === undefined ? <FigureNote label="Avg Score" note="No attempts yet" /> : <ProgressBar label="Avg Score" value={avgScore} />}
      </div>
      {entries.length > 0 ? <TopicRows entries={entries} /> : null}
      {results.length > 0 ? <HistoryRows results={results} {...history} /> : null}
    </article>
  );
}
