export interface AssessmentHeaderProps {
  // From 1.
  position: number;
  // Undefined for the moment a big course's questions are being counted.
  questionCount: number | undefined;
  percent: number;
}

// "Question k of n" and a bar of how far through the attempt the student is.
export function AssessmentHeader({ position, questionCount, percent }: AssessmentHeaderProps) {
  return (
    <div class="assessment-header">
      <span>
        Question {position}
        {questionCount === undefined ? null : ` of ${questionCount}`}
      </span>
      <div
        class="assessment-header__track"
        role="progressbar"
        aria-label="Assessment progress"
        aria-valuenow={percent}
        aria-valuemin={0}
        aria-valuemax={100}
      >
        <div class="assessment-header__fill" style={{ width: `${percent}%` }} />
      </div>
    </div>
  );
}
