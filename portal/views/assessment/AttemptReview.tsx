// One attempt, question by question: the student's answer marked right or wrong, and the
// correct answer beside it. A question the course has since dropped keeps only its mark.
export interface AttemptReviewItem {
  questionId: string;
  question: string | undefined;
  chosen: string | null;
  correctAnswers: readonly string[];
  correct: boolean;
}

export function AttemptReview({ items }: { items: readonly AttemptReviewItem[] }) {
  return (
    <ol class="attempt-review" aria-label="Review of your answers">
      {items.map((item) => (
        <li key={item.questionId} class={`attempt-review__item attempt-review__item--${item.correct ? 'right' : 'wrong'}`}>
          <p class="attempt-review__question">{item.question ?? 'This question is no longer part of the course'}</p>
          <p>
            {item.question === undefined ? null : <>Your answer: {item.chosen ?? 'none'} </>}
            <strong class="attempt-review__mark">{item.correct ? '\u2713 Correct' : '\u2717 Incorrect'}</strong>
          </p>
          {item.question !== undefined && item.correctAnswers.length > 0 ? <p>Correct answer: {item.correctAnswers.join(', ')}</p> : null}
        </li>
      ))}
    </ol>
  );
}
