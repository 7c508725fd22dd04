// Ids for the rows of tables kept by owner (progress records, assessment results). The
// database keeps a table's rows in the order of their ids, and one student reads or sends
// only their own rows. With one counter for everyone, students taking turns at one computer
// interleave their rows, and reading one student's thousands of rows touches pages full of
// other students' rows too. So each owner gets ids in blocks of its own: the next id after
// its highest while that block has room, otherwise the first id of a new block above every
// id in the table. One student's rows then lie together whoever else writes; alone, a student
// gets 1, 2, 3 as before, and an owner's ids still grow in the order its rows were made.
import type { NativeTransaction } from './native-transaction';
import type { TableName } from './schema';

export const ID_BLOCK_SIZE = 1024;

// Blocks are 1..1024, 1025..2048, and so on.
const blockEnd = (id: number) => (Math.floor((id - 1) / ID_BLOCK_SIZE) + 1) * ID_BLOCK_SIZE;

interface Run {
  next: number;
  end: number;
}

// One per table and transaction: requests made for one row must see the ids given to the
// rows before it, also when the puts of one transaction run side by side.
class OwnerIds {
  private readonly runs = new Map<string, Run>();
  // The highest id in the table or given out here; read once.
  private frontier: number | null = null;
  private queue: Promise<unknown> = Promise.resolve();

  constructor(
    private readonly transaction: NativeTransaction,
    private readonly table: TableName,
    private readonly ownerField: string,
  ) {}

  // One id for each owner in the list, in order.
  assign(owners: readonly string[]): Promise<number[]> {
    const assigned = this.queue.then(() => this.assignInOrder(owners));
    this.queue = assigned.catch(() => undefined);
    return assigned;
  }

  private async assignInOrder(owners: readonly string[]): Promise<number[]> {
    const unknown = [...new Set(owners)].filter((owner) => !this.runs.has(owner));
    const [frontier, runs] = await Promise.all([
      this.frontier === null ? this.highestId() : Promise.resolve(this.frontier),
      Promise.all(unknown.map((owner) => this.currentRun(owner))),
    ]);
    this.frontier = frontier;
    unknown.forEach((owner, position) => this.runs.set(owner, runs[position] ?? { next: 1, end: 0 }));
    return owners.map((owner) => {
      let run = this.runs.get(owner) as Run;
      if (run.next > run.end) {
        const start = (this.frontier as number) < 1 ? 1 : blockEnd(this.frontier as number) + 1;
        run = { next: start, end: start + ID_BLOCK_SIZE - 1 };
        this.runs.set(owner, run);
      }
      const id = run.next;
      run.next += 1;
      this.frontier = Math.max(this.frontier as number, id);
      return id;
    });
  }

  // The owner's highest id, when the rest of its block holds nobody's row. Index entries of
  // one owner are ordered by id, so the last one names the highest.
  private async currentRun(owner: string): Promise<Run | undefined> {
    const store = this.transaction.objectStore(this.table);
    const lastEntry = await this.transaction.request(store.index(this.ownerField).openKeyCursor(owner, 'prev'), 'read');
    const last = lastEntry?.primaryKey;
    if (!isId(last)) return undefined;
    const end = blockEnd(last);
    if (last >= end) return undefined;
    const above = await this.keyAtOrAbove(last + 1);
    return typeof above === 'number' && above <= end ? undefined : { next: last + 1, end };
  }

  // The highest number among the table's ids (numbers come before every other kind of key).
  private async highestId(): Promise<number> {
    const request = this.transaction.objectStore(this.table).openKeyCursor(null, 'prev');
    let cursor = await this.transaction.request(request, 'read');
    if (cursor && typeof cursor.key !== 'number') {
      cursor.continue(Number.MAX_SAFE_INTEGER);
      cursor = await this.transaction.request(request, 'read');
    }
    return cursor && typeof cursor.key === 'number' ? Math.max(0, Math.ceil(cursor.key)) : 0;
  }

  // The table's lowest id at or above the number. Cursors rather than key ranges, so that the
  // same code runs on any indexed database it is given.
  private async keyAtOrAbove(from: number): Promise<IDBValidKey | undefined> {
    const request = this.transaction.objectStore(this.table).openKeyCursor();
    const first = await this.transaction.request(request, 'read');
    if (!first) return undefined;
    if (typeof first.key !== 'number' || first.key >= from) return first.key;
    first.continue(from);
    return (await this.transaction.request(request, 'read'))?.key;
  }
}

const isId = (key: IDBValidKey | undefined): key is number => typeof key === 'number' && Number.isSafeInteger(key) && key >= 1;

const allocators = new WeakMap<NativeTransaction, Map<TableName, OwnerIds>>();

// Copies of the rows, each row without an id given one by its owner's blocks. Rows that carry
// an id, or whose owner is no text, are returned as they are (the latter get the table's own
// counter, which always lies above every id given here).
export async function withOwnerIds<Row extends object>(
  transaction: NativeTransaction,
  table: TableName,
  idField: string,
  ownerField: string,
  rows: readonly Row[],
): Promise<Row[]> {
  const needing = rows.filter((row) => needsId(row, idField, ownerField));
  if (needing.length === 0) return [...rows];
  let byTable = allocators.get(transaction);
  if (!byTable) allocators.set(transaction, (byTable = new Map()));
  let allocator = byTable.get(table);
  if (!allocator) byTable.set(table, (allocator = new OwnerIds(transaction, table, ownerField)));
  const ids = await allocator.assign(needing.map((row) => (row as Record<string, unknown>)[ownerField] as string));
  let next = 0;
  return rows.map((row) => (needsId(row, idField, ownerField) ? { ...row, [idField]: ids[next++] } : row));
}

function needsId(row: object, idField: string, ownerField: string): boolean {
  const fields = row as Record<string, unknown>;
  return fields[idField] === undefined && typeof fields[ownerField] === 'string';
}
