import type { RouteName } from './api-routes';
import { errorReply, jsonReply, type Reply } from './http-reply';
import { verifyPassword } from './password-hash';
import { bundleOf, courseItemOf } from './sample-data';
import type { ContentServerState } from './server-state';
import type { Account, PublicUser, SampleCourse } from './wire-types';

export type RequestBody = { kind: 'none' } | { kind: 'json'; value: unknown } | { kind: 'not-json'; text: string };

export interface ApiRequest {
  route: RouteName;
  param?: string;
  searchParams: URLSearchParams;
  authorization?: string;
  body: RequestBody;
}

export interface ApiContext {
  state: ContentServerState;
  /** Origin that absolute addresses handed out (cover images) are built on. */
  publicOrigin: string;
  note: (line: string) => void;
}

// Compared against when the account is unknown, so that a wrong email costs as much time
// as a wrong password and does not reveal which accounts exist.
const UNKNOWN_ACCOUNT_HASH = 'scrypt$16384$8$1$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=';

const BAD_CREDENTIALS = 'Invalid identifier or password';

function publicUser(account: Account): PublicUser {
  return { id: account.id, username: account.username, email: account.email, provider: 'local', confirmed: true, blocked: false };
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

async function signIn(context: ApiContext, body: RequestBody): Promise<Reply> {
  const value = body.kind === 'json' ? body.value : undefined;
  if (!isRecord(value) || typeof value.identifier !== 'string' || typeof value.password !== 'string') {
    return errorReply(400, 'identifier and password are required texts');
  }
  const { identifier, password } = value;
  // Email addresses are matched without regard to letter case, as mail systems do; the text
  // is otherwise used exactly as sent (surrounding spaces make it a different identifier).
  const wanted = identifier.toLowerCase();
  const account = context.state.accounts.find((candidate) => candidate.email.toLowerCase() === wanted || candidate.username === identifier);
  const matches = await verifyPassword(password, account?.passwordHash ?? UNKNOWN_ACCOUNT_HASH);
  if (!account || !matches) {
    context.note(`sign-in refused for ${JSON.stringify(identifier)}`);
    return errorReply(400, BAD_CREDENTIALS);
  }
  context.note(`signed in ${account.email}`);
  return jsonReply(200, { jwt: context.state.sessions.issue(account.id), user: publicUser(account) });
}

function upload(context: ApiContext, account: Account, kind: 'progress' | 'assessments', body: RequestBody): Reply {
  const member = kind === 'progress' ? 'progress' : 'results';
  const value = body.kind === 'json' ? body.value : undefined;
  const records = isRecord(value) ? value[member] : undefined;
  if (!Array.isArray(records) || !records.every(isRecord)) {
    return errorReply(400, `the body must be an object whose "${member}" is a list of records`);
  }
  context.state.uploads.add(kind, account.id, records);
  context.note(`received ${records.length} ${kind === 'progress' ? 'progress record(s)' : 'assessment result(s)'} from ${account.email}`);
  return jsonReply(200, { data: { received: records.length } });
}

// The sample courses never change while the server runs: each bundle is built and written
// out once per origin (the big course's takes most of a second).
const bundleReplies = new WeakMap<SampleCourse, { origin: string; reply: Reply }>();
function bundleReply(sample: SampleCourse, origin: string): Reply {
  const held = bundleReplies.get(sample);
  if (held?.origin === origin) return { ...held.reply, headers: { ...held.reply.headers } };
  const reply = jsonReply(200, { data: bundleOf(sample, origin) });
  bundleReplies.set(sample, { origin, reply });
  return { ...reply, headers: { ...reply.headers } };
}

export async function handleApiRequest(context: ApiContext, request: ApiRequest): Promise<Reply> {
  const { state } = context;
  // Files under /uploads/ are answered by the server itself (media/media-file.ts).
  if (request.route === 'media') return errorReply(404, 'No such file');
  if (request.route === 'auth') return signIn(context, request.body);

  const accountId = state.sessions.accountFor(request.authorization);
  const account = state.accounts.find((candidate) => candidate.id === accountId);
  if (!account) return errorReply(401, 'Missing or invalid credentials');

  switch (request.route) {
    case 'courses': {
      const items = state.assignedCourseIds(account).map((id) => courseItemOf(state.courses.get(id)!, context.publicOrigin));
      return jsonReply(200, { data: items });
    }
    case 'course': {
      const id = request.param ?? '';
      const sample = state.assignedCourseIds(account).includes(id) ? state.courses.get(id) : undefined;
      if (!sample) return errorReply(404, `No course ${JSON.stringify(id)} for this account`);
      // Like the CMS it stands in for, relations come only when asked for.
      if (request.searchParams.get('populate') !== 'deep') return jsonReply(200, { data: { course: courseItemOf(sample, context.publicOrigin) } });
      return bundleReply(sample, context.publicOrigin);
    }
    case 'progress':
    case 'assessments':
      return upload(context, account, request.route, request.body);
  }
}
