// The local database: its record types and, once, the declaration of every table.
// Every store operation derives its argument and result types from `tables`, so a
// misspelt field or table name is a type error rather than an empty list at run time.

export const DATABASE_NAME = 'LearningAppDB';
export const SCHEMA_VERSION = 1;

export interface Course {
  id: string;
  title: string;
  description?: string;
  // Shown as the server sent it: some servers send a number, some a text.
  grade?: string | number;
  subject?: string;
  thumbnailUrl?: string;
  // Time of the first download; absent while the course has only been listed.
  downloadedAt?: number;
}

export interface Lesson {
  id: string;
  courseId: string;
  order: number;
  title: string;
  content?: string;
  mediaUrls: string[];
  downloadedAt: number;
}

// Server values that are stored and indexed but never queried or converted.
export type ServerReference = string | number | null;

export interface Question {
  id: string;
  courseId: string;
  lessonId?: ServerReference;
  assessmentId?: ServerReference;
  text: string;
  mediaUrl?: string;
}

export interface Answer {
  id: string;
  questionId: string;
  text: string;
  isCorrect: boolean;
}

// Flags that must be indexed are numbers: a boolean is no valid key and would vanish from its index.
export type SyncFlag = 0 | 1;

export interface ProgressRecord {
  id: number;
  courseId: string;
  lessonId: string;
  subject: string;
  topic: string;
  completionPercent: number;
  score: number;
  completedAt: number;
  synced: SyncFlag;
}

export interface AssessmentAnswer {
  questionId: string;
  answerId: string;
  correct: boolean;
}

export interface AssessmentResult {
  id: number;
  courseId: string;
  assessmentId: string;
  answers: AssessmentAnswer[];
  score: number;
  completedAt: number;
  synced: SyncFlag;
}

export interface MediaEntry {
  url: string;
  blob: Blob;
  cachedAt: number;
  mimeType: string;
}

export interface TableDeclaration<Row, Key extends keyof Row & string, Index extends keyof Row & string, Assigned extends boolean> {
  // The primary key is a field inside the record.
  readonly primaryKey: Key;
  // When true, a record written without its key gets the next number of the table's counter.
  readonly assignedKey: Assigned;
  readonly indexes: readonly Index[];
  // Carries the record type for the type checker only; never set.
  readonly row?: Row;
}

function declare<Row>() {
  return <Key extends keyof Row & string, Index extends keyof Row & string, Assigned extends boolean = false>(declaration: {
    primaryKey: Key;
    indexes: readonly Index[];
    assignedKey?: Assigned;
  }): TableDeclaration<Row, Key, Index, Assigned> => ({
    primaryKey: declaration.primaryKey,
    indexes: declaration.indexes,
    assignedKey: (declaration.assignedKey ?? false) as Assigned,
  });
}

export const tables = {
  courses: declare<Course>()({ primaryKey: 'id', indexes: ['grade', 'subject'] }),
  lessons: declare<Lesson>()({ primaryKey: 'id', indexes: ['courseId', 'order'] }),
  questions: declare<Question>()({ primaryKey: 'id', indexes: ['courseId', 'lessonId', 'assessmentId'] }),
  answers: declare<Answer>()({ primaryKey: 'id', indexes: ['questionId'] }),
  progress: declare<ProgressRecord>()({ primaryKey: 'id', assignedKey: true, indexes: ['courseId', 'lessonId', 'synced'] }),
  assessments: declare<AssessmentResult>()({ primaryKey: 'id', assignedKey: true, indexes: ['courseId', 'assessmentId', 'synced'] }),
  media: declare<MediaEntry>()({ primaryKey: 'url', indexes: ['cachedAt'] }),
};

export type Tables = typeof tables;
export type TableName = keyof Tables;
export const tableNames = Object.keys(tables) as TableName[];

type DeclarationOf<N extends TableName> = Tables[N];
export type RowOf<N extends TableName> = NonNullable<DeclarationOf<N>['row']>;
export type PrimaryKeyField<N extends TableName> = DeclarationOf<N>['primaryKey'] & keyof RowOf<N> & string;
export type IndexField<N extends TableName> = DeclarationOf<N>['indexes'][number] & keyof RowOf<N> & string;
// Fields a `where` may select on: the primary key or a secondary index.
export type QueryableField<N extends TableName> = PrimaryKeyField<N> | IndexField<N>;
export type PrimaryKeyOf<N extends TableName> = RowOf<N>[PrimaryKeyField<N>];

// What a write accepts: the whole record, or in tables with assigned keys the record without its key.
export type WritableRow<N extends TableName> = DeclarationOf<N>['assignedKey'] extends true
  ? Omit<RowOf<N>, PrimaryKeyField<N>> & Partial<Pick<RowOf<N>, PrimaryKeyField<N>>>
  : RowOf<N>;

export interface TableShape {
  readonly primaryKey: string;
  readonly assignedKey: boolean;
  readonly indexes: readonly string[];
}

export function tableShape(name: TableName): TableShape {
  return tables[name];
}
