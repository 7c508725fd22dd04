import type { ComponentChildren, Ref } from 'preact';
import { useId } from 'preact/hooks';

export interface QuestionCardQuestion {
  id: string;
  text: string;
  mediaUrl?: string;
}

export interface QuestionCardAnswer {
  id: string;
  text: string;
  isCorrect: boolean;
}

export interface QuestionCardProps {
  question: QuestionCardQuestion;
  answers: readonly QuestionCardAnswer[];
  selectedAnswerId?: string;
  showResult: boolean;
  onSelect: (answerId: string) => void;
  // Draws the question's image; the connected view decides where its bytes come from.
  renderImage?: (url: string) => ComponentChildren;
  // The card itself, for a view that moves keyboard focus to a new question.
  cardRef?: Ref<HTMLDivElement>;
}

type ChoiceLook = 'plain' | 'chosen' | 'correct' | 'incorrect';

function lookOf(answer: QuestionCardAnswer, selected: boolean, showResult: boolean): ChoiceLook {
  if (!selected) return 'plain';
  if (!showResult) return 'chosen';
  return answer.isCorrect ? 'correct' : 'incorrect';
}

// One question with its choices as a radio group. Once the verdict shows, only the chosen
// answer is marked: a wrong choice does not give the right one away.
export function QuestionCard({ question, answers, selectedAnswerId, showResult, onSelect, renderImage, cardRef }: QuestionCardProps) {
  const image = typeof question.mediaUrl === 'string' && question.mediaUrl !== '' ? question.mediaUrl : undefined;
  const textId = useId();
  // A group named by its question that script may focus (never a Tab stop of its own): the
  // next Tab from it reaches the first choice.
  return (
    <div class="question-card" role="group" aria-labelledby={textId} tabIndex={-1} ref={cardRef}>
      <p class="question-card__text" id={textId}>
        {question.text}
      </p>
      {image ? (renderImage ? renderImage(image) : <img class="question-card__image" src={image} alt="" referrerpolicy="no-referrer" />) : null}
      <div class="question-card__choices" role="radiogroup" aria-label="Answer choices">
        {answers.map((answer) => {
          const selected = answer.id === selectedAnswerId;
          const look = lookOf(answer, selected, showResult);
          return (
            <button
              key={answer.id}
              type="button"
              role="radio"
              aria-checked={selected}
              class="question-card__choice responsive-transition"
              data-look={look}
              disabled={showResult}
              onClick={() => onSelect(answer.id)}
            >
              <span>{answer.text}</span>
              {look === 'correct' ? <span class="question-card__verdict">{'\u2713 Correct'}</span> : null}
              {look === 'incorrect' ? <span class="question-card__verdict">{'\u2717 Incorrect'}</span> : null}
            </button>
          );
        })}
      </div>
    </div>
  );
}
