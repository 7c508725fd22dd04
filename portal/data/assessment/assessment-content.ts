// The stored questions and answer choices of one course, through the query cache: the
// questions under ["questions", course id] and their choices under
// ["answers-for-course", course id].
import { useContext, useEffect } from 'preact/hooks';
import { fireAndForget } from '../../fire-and-forget';
import { useQuery } from '../query/use-query';
import type { LocalStore } from '../store/local-store';
import { LocalStoreContext } from '../store/page-store';
import type { Answer, Question } from '../store/schema';

export function questionsQueryKey(courseId: string) {
  return ['questions', courseId] as const;
}

export function answersQueryKey(courseId: string) {
  return ['answers-for-course', courseId] as const;
}

// Every question of the course, whatever its lesson or assessment, in ascending id.
export function loadQuestions(store: LocalStore, courseId: string): Promise<Question[]> {
  return store.questions.where('courseId').equals(courseId).toArray();
}

// The choices together with the questions they were read for, so that a stored result
// read for another list of questions can be told apart.
export interface AnswersForQuestions {
  questionIds: string;
  answers: Answer[];
}

export function questionIdsSignature(questions: readonly Pick<Question, 'id'>[]): string {
  return JSON.stringify(questions.map((question) => question.id));
}

// Ordered by question id, then by answer id within one question.
export async function loadAnswers(store: LocalStore, questions: readonly Pick<Question, 'id'>[]): Promise<AnswersForQuestions> {
  const answers = await store.answers.where('questionId').anyOf(questions.map((question) => question.id)).toArray();
  return { questionIds: questionIdsSignature(questions), answers };
}

// The first question and its choices, read before the whole list: on a course of
// thousands of questions the student starts at once while the rest is read.
export function firstQuestionQueryKey(courseId: string) {
  return ['first-question', courseId] as const;
}

export interface FirstQuestion {
  // Undefined on a course of more questions than the first read takes: they are counted
  // after the first question is shown (questionCountQueryKey).
  questionCount: number | undefined;
  question: Question | undefined;
  answers: Answer[];
}

// A course of up to this many questions is counted by the first read of their keys.
const COUNTED_WITH_THE_FIRST = 100;

export function questionCountQueryKey(courseId: string) {
  return ['question-count', courseId] as const;
}

function countQuestions(store: LocalStore, courseId: string): Promise<number> {
  return store.questions.countBetween('courseId', courseId, courseId);
}

export async function loadFirstQuestion(store: LocalStore, courseId: string): Promise<FirstQuestion> {
  // The lowest id is the first question.
  const keys = await store.questions.primaryKeysBetween('courseId', courseId, courseId, COUNTED_WITH_THE_FIRST + 1);
  const first = keys[0];
  if (first === undefined) return { questionCount: 0, question: undefined, answers: [] };
  const [question, answers] = await Promise.all([store.questions.get(first), store.answers.where('questionId').equals(first).toArray()]);
  return { questionCount: keys.length <= COUNTED_WITH_THE_FIRST ? keys.length : undefined, question, answers };
}

export interface AssessmentContent {
  // Empty until read; only the first question (with its choices) while the rest is read.
  questions: Question[];
  answers: Answer[];
  // Every question of the course, also while only the first is in `questions`; undefined
  // for a moment on a big course, while they are counted.
  questionCount: number | undefined;
}

const NONE: never[] = [];

export function useAssessmentContent(courseId: string): AssessmentContent {
  const store = useContext(LocalStoreContext);
  const first = useQuery({
    queryKey: firstQuestionQueryKey(courseId),
    queryFn: () => loadFirstQuestion(store, courseId),
    enabled: courseId !== '',
  });
  const firstData = first.data;
  const counted = useQuery({
    queryKey: questionCountQueryKey(courseId),
    queryFn: () => countQuestions(store, courseId),
    enabled: courseId !== '' && firstData !== undefined && firstData.questionCount === undefined,
  });
  const firstCount = firstData?.questionCount ?? counted.data;
  const questionsQuery = useQuery({
    queryKey: questionsQueryKey(courseId),
    queryFn: () => loadQuestions(store, courseId),
    // After the first question and its count, so that reading the rest holds up neither.
    enabled: courseId !== '' && (first.error !== undefined || (firstData !== undefined && (firstCount !== undefined || counted.error !== undefined))),
  });
  const questions = questionsQuery.data ?? NONE;
  const signature = questionIdsSignature(questions);

  const answersQuery = useQuery({
    queryKey: answersQueryKey(courseId),
    queryFn: () => loadAnswers(store, questions),
    enabled: courseId !== '' && questions.length > 0,
  });
  const readFor = answersQuery.data?.questionIds;
  const { refetch } = answersQuery;

  // The key names only the course: when a refreshed download brought other questions, the
  // choices stored under it were read for the old list and would lack the new questions'
  // choices until they went stale. Read them again for the list now shown.
  useEffect(() => {
    if (questions.length > 0 && readFor !== undefined && readFor !== signature) fireAndForget(refetch(), 'reading the answer choices again');
  }, [signature, readFor, refetch, questions.length]);

  if ((readFor === undefined || readFor !== signature) && firstData?.question) {
    return { questions: [firstData.question], answers: firstData.answers, questionCount: firstCount };
  }
  return { questions, answers: answersQuery.data?.answers ?? NONE, questionCount: questions.length };
}
