// The local database: its record types and, once, the declaration of every table.
// Every store operation derives its argument and result types from `tables`, so a
// misspelt field or table name is a type error rather than an empty list at run time.

export const DATABASE_NAME = 'LearningAppDB';
// Version 2 added the owner of every record a student makes, the table of which account
// downloaded or was last listed which course, and the indexes that read one account's rows.
// Version 3 turned the number ids of stored course content into text (text-ids.ts).
// Version 4 added the lesson each account last opened in each course.
// Version 5 added the index of each course's lessons in order.
// Version 6 added the pieces of big media files that are still arriving.
export const SCHEMA_VERSION = 6;

// The owner of rows stored before accounts were told apart, until the first account that
// signs in afterwards claims them. No account is ever the empty text.
export const UNCLAIMED_OWNER = '';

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
  // Absent when the server sent no number for it.
  order?: number;
  title: string;
  content?: string;
  mediaUrls: string[];
  downloadedAt: number;
}

// Server references, stored and indexed but never queried: text since ids are normalised,
// a number or null only in rows stored before that.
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
  // The account that made the record; only that account sees it and sends it.
  owner: string;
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
  owner: string;
  courseId: string;
  assessmentId: string;
  answers: AssessmentAnswer[];
  score: number;
  completedAt: number;
  synced: SyncFlag;
}

// One account's relation to one course on this computer. Course content is shared between
// the accounts; which of them downloaded a course, or saw it in their last list, is kept
// here and never in the course row, which two writers replace whole.
export interface CourseDownload {
  // The owner and the course id together: one row per account and course.
  key: [string, string];
  owner: string;
  courseId: string;
  // Time of this account's first download; absent while the account has only been listed it.
  downloadedAt?: number;
  // 1 while the course is in the account's last course list from the server.
  listed: SyncFlag;
  // What the course's media files took when its last download ended, each file once; the
  // course page shows it without reading every lesson and question again.
  mediaBytes?: number;
  // The files (resolved URLs) that download could not hold; the course page asks the media
  // cache about these alone, so a later download by anyone that holds them clears the line.
  unsavedMedia?: string[];
}

// Where an account stopped in a course, for "Continue". Kept on this computer only: the
// server is never told.
export interface LastOpenedLesson {
  // The owner and the course id together: one row per account and course.
  key: [string, string];
  owner: string;
  courseId: string;
  lessonId: string;
  openedAt: number;
}

export interface MediaEntry {
  url: string;
  blob: Blob;
  cachedAt: number;
  mimeType: string;
}

// One piece of a big media file that is still arriving, filed under the file's URL and the
// piece's first byte. The file's MediaEntry is made of the pieces once all have arrived, and
// the pieces then go; pieces left by a download that was cut off go when the file is next
// downloaded.
export interface MediaPiece {
  key: [string, number];
  url: string;
  blob: Blob;
}

// Indexes over several fields, by name; a record is listed under the list of their values
// when every one of them is a valid key.
export type CompoundIndexes<Row> = { readonly [name: string]: readonly (keyof Row & string)[] };

export interface TableDeclaration<
  Row,
  Key extends keyof Row & string,
  Index extends keyof Row & string,
  Compound extends CompoundIndexes<Row>,
  Assigned extends boolean,
> {
  // The primary key is a field inside the record.
  readonly primaryKey: Key;
  // When true, a record written without its key gets the next number of the table's counter.
  readonly assignedKey: Assigned;
  readonly indexes: readonly Index[];
  readonly compoundIndexes: Compound;
  // Carries the record type for the type checker only; never set.
  readonly row?: Row;
}

function declare<Row>() {
  return <
    Key extends keyof Row & string,
    Index extends keyof Row & string,
    const Compound extends CompoundIndexes<Row> = Record<never, never>,
    Assigned extends boolean = false,
  >(declaration: {
    primaryKey: Key;
    indexes: readonly Index[];
    compoundIndexes?: Compound;
    assignedKey?: Assigned;
  }): TableDeclaration<Row, Key, Index, Compound, Assigned> => ({
    primaryKey: declaration.primaryKey,
    indexes: declaration.indexes,
    compoundIndexes: declaration.compoundIndexes ?? ({} as Compound),
    assignedKey: (declaration.assignedKey ?? false) as Assigned,
  });
}

export const tables = {
  courses: declare<Course>()({ primaryKey: 'id', indexes: ['grade', 'subject'] }),
  lessons: declare<Lesson>()({
    primaryKey: 'id',
    indexes: ['courseId', 'order'],
    // A course's lessons in order, so its first ones can be read without reading them all.
    compoundIndexes: { 'courseId+order': ['courseId', 'order'] },
  }),
  questions: declare<Question>()({ primaryKey: 'id', indexes: ['courseId', 'lessonId', 'assessmentId'] }),
  answers: declare<Answer>()({ primaryKey: 'id', indexes: ['questionId'] }),
  progress: declare<ProgressRecord>()({
    primaryKey: 'id',
    assignedKey: true,
    indexes: ['courseId', 'lessonId', 'synced', 'owner'],
    // One account's unsent rows, and one account's rows of one course, without reading anyone else's.
    compoundIndexes: { 'owner+synced': ['owner', 'synced'], 'owner+courseId': ['owner', 'courseId'] },
  }),
  assessments: declare<AssessmentResult>()({
    primaryKey: 'id',
    assignedKey: true,
    indexes: ['courseId', 'assessmentId', 'synced', 'owner'],
    compoundIndexes: { 'owner+synced': ['owner', 'synced'] },
  }),
  media: declare<MediaEntry>()({ primaryKey: 'url', indexes: ['cachedAt'] }),
  mediaPieces: declare<MediaPiece>()({ primaryKey: 'key', indexes: [] }),
  downloads: declare<CourseDownload>()({ primaryKey: 'key', indexes: ['owner', 'courseId'] }),
  lastOpened: declare<LastOpenedLesson>()({ primaryKey: 'key', indexes: ['owner'] }),
};

export type Tables = typeof tables;
export type TableName = keyof Tables;
export const tableNames = Object.keys(tables) as TableName[];

type DeclarationOf<N extends TableName> = Tables[N];
export type RowOf<N extends TableName> = NonNullable<DeclarationOf<N>['row']>;
export type PrimaryKeyField<N extends TableName> = DeclarationOf<N>['primaryKey'] & keyof RowOf<N> & string;
type CompoundOf<N extends TableName> = DeclarationOf<N>['compoundIndexes'];
export type CompoundIndexName<N extends TableName> = keyof CompoundOf<N> & string;
export type IndexField<N extends TableName> = (DeclarationOf<N>['indexes'][number] & keyof RowOf<N> & string) | CompoundIndexName<N>;
// Fields a `where` may select on: the primary key, a secondary index or a compound index.
export type QueryableField<N extends TableName> = PrimaryKeyField<N> | IndexField<N>;
export type PrimaryKeyOf<N extends TableName> = RowOf<N>[PrimaryKeyField<N>];
// The value a `where` compares with: the field's value, or for a compound index the list of its fields' values.
export type QueryValue<N extends TableName, F extends QueryableField<N>> = F extends CompoundIndexName<N>
  ? CompoundValue<RowOf<N>, CompoundOf<N>[F]>
  : NonNullable<RowOf<N>[F & keyof RowOf<N>]>;
// A generic parameter, so that the mapping keeps the list's length and order.
type CompoundValue<Row, Fields> = Fields extends readonly unknown[] ? { -readonly [I in keyof Fields]: NonNullable<Row[Fields[I] & keyof Row]> } : never;

// What a write accepts: the whole record, or in tables with assigned keys the record without its key.
export type WritableRow<N extends TableName> = DeclarationOf<N>['assignedKey'] extends true
  ? Omit<RowOf<N>, PrimaryKeyField<N>> & Partial<Pick<RowOf<N>, PrimaryKeyField<N>>>
  : RowOf<N>;

export interface IndexShape {
  readonly name: string;
  // One field, or for a compound index its fields in order.
  readonly keyPath: string | readonly string[];
}

export interface TableShape {
  readonly primaryKey: string;
  readonly assignedKey: boolean;
  readonly indexes: readonly IndexShape[];
}

const shapes = new Map<TableName, TableShape>(
  tableNames.map((name) => {
    const declaration = tables[name];
    const compound = declaration.compoundIndexes as CompoundIndexes<Record<string, unknown>>;
    const indexes: IndexShape[] = [
      ...declaration.indexes.map((field) => ({ name: field, keyPath: field })),
      ...Object.entries(compound).map(([indexName, fields]) => ({ name: indexName, keyPath: fields })),
    ];
    return [name, { primaryKey: declaration.primaryKey, assignedKey: declaration.assignedKey, indexes }];
  }),
);

export function tableShape(name: TableName): TableShape {
  return shapes.get(name) as TableShape;
}

export function findIndex(shape: TableShape, name: string): IndexShape | undefined {
  return shape.indexes.find((index) => index.name === name);
}

