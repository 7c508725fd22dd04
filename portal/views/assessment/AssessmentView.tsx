import { useContext, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { useAssessmentContent } from '../../data/assessment/assessment-content';
import { attemptScore, correctCount, finishedAttempt, questionPositionPercent } from '../../data/assessment/assessment-scoring';
import { storeFinishedAttempt } from '../../data/assessment/finish-attempt';
import { attemptReview } from '../../data/assessment/attempt-review';
import type { AssessmentAnswer } from '../../data/store/schema';
import { useAccount } from '../../data/session/account-context';
import { LocalStoreContext } from '../../data/store/page-store';
import { MediaImage } from '../media/MediaImage';
import { AssessmentFinished } from './AssessmentFinished';
import { AssessmentHeader } from './AssessmentHeader';
import { QuestionCard } from './QuestionCard';
import './assessment.css';

// The course assessment (/courses/:courseId/assessment): the stored questions one at a
// time, each choice checked on request, the attempt scored and stored at the end. Every
// showing of the screen is a new attempt; leaving it unfinished stores nothing.
export function AssessmentView({ courseId }: { courseId: string }) {
  const store = useContext(LocalStoreContext);
  const account = useAccount();
  const { questions, answers, questionCount } = useAssessmentContent(courseId);
  const [index, setIndex] = useState(0);
  const [choices, setChoices] = useState<ReadonlyMap<string, string>>(new Map());
  const [showResult, setShowResult] = useState(false);
  // The stored answers of the finished attempt, which its review shows.
  const [finished, setFinished] = useState<AssessmentAnswer[] | null>(null);
  // The last press of "Finish" could not store the attempt.
  const [storeFailed, setStoreFailed] = useState(false);
  // A second press while the attempt is being stored would store it twice.
  const storing = useRef(false);
  const card = useRef<HTMLDivElement>(null);
  const nextButton = useRef<HTMLButtonElement>(null);
  // Where keyboard focus goes once the press that asked for it has been drawn. Without it,
  // focus stays on a button that has just turned disabled or gone, and Tab finds nothing.
  const focusNext = useRef<'question' | 'next' | null>(null);
  useLayoutEffect(() => {
    const target = focusNext.current === 'question' ? card.current : focusNext.current === 'next' ? nextButton.current : null;
    // The next question may not be read yet: focus waits for it.
    if (!target) return;
    focusNext.current = null;
    target?.focus();
  });

  if (questions.length === 0) {
    return <p class="assessment-empty">No questions found. Download the course to access the assessment.</p>;
  }

  const correct = correctCount(questions, answers, choices);
  if (finished) {
    return (
      <AssessmentFinished
        courseId={courseId}
        correct={correct}
        questionCount={questions.length}
        score={attemptScore(correct, questions.length)}
        review={attemptReview(finished, questions, answers)}
      />
    );
  }

  // The list can shrink under the attempt when a refreshed download removed questions. While
  // the questions are counted only the first is shown, and the way on waits for the count.
  const current = questionCount === undefined ? 0 : Math.min(index, questionCount - 1);
  const percent = questionCount === undefined ? 0 : questionPositionPercent(current, questionCount);
  // Absent while only the first question is read: the header shows until the rest arrives.
  const question = questions[current];
  if (!question) return <div class="assessment"><AssessmentHeader position={current + 1} questionCount={questionCount} percent={percent} /></div>;
  const choicesOfQuestion = answers.filter((answer) => answer.questionId === question.id);
  const chosen = choices.get(question.id);
  const isLast = questionCount !== undefined && current === questionCount - 1;

  const choose = (answerId: string) => {
    setChoices((previous) => new Map(previous).set(question.id, answerId));
    setShowResult(false);
  };

  const advance = async () => {
    if (questionCount === undefined) return;
    setShowResult(false);
    if (!isLast) {
      focusNext.current = 'question';
      setIndex(current + 1);
      return;
    }
    if (storing.current || !account) return;
    storing.current = true;
    setStoreFailed(false);
    try {
      const attempt = finishedAttempt(courseId, questions, answers, choices, Date.now);
      await storeFinishedAttempt(store, account, attempt);
      setFinished(attempt.result.answers);
    } catch (error) {
      // Nothing was stored: the student stays on the last question, is told, and may press again.
      console.error('storing the finished assessment failed:', error);
      setStoreFailed(true);
    } finally {
      storing.current = false;
    }
  };

  return (
    <div class="assessment">
      <AssessmentHeader position={current + 1} questionCount={questionCount} percent={percent} />
      <QuestionCard
        question={question}
        answers={choicesOfQuestion}
        selectedAnswerId={chosen}
        showResult={showResult}
        onSelect={choose}
        // The local copy when the course download kept one, so the image shows offline too.
        renderImage={(url) => <MediaImage url={url} class="question-card__image" />}
        cardRef={card}
      />
      <div class="assessment__actions">
        {chosen !== undefined && !showResult ? (
          <button
            type="button"
            class="assessment__check responsive-transition"
            onClick={() => {
              focusNext.current = 'next';
              setShowResult(true);
            }}
          >
            Check Answer
          </button>
        ) : null}
        <button
          type="button"
          class="assessment__next responsive-transition dim-when-disabled"
          ref={nextButton}
          disabled={chosen === undefined || questionCount === undefined}
          onClick={() => void advance()}
        >
          {isLast ? 'Finish' : 'Next Question'}
        </button>
      </div>
      {storeFailed ? (
        <p class="assessment__store-failed" role="alert">
          Your result could not be saved on this computer. Press "Finish" to try again.
        </p>
      ) : null}
    </div>
  );
}
