import { isRouteName, ROUTE_NAMES } from './api-routes';
import { errorReply, jsonReply, type Reply } from './http-reply';
import { listMediaPaths } from './media/media-file';
import { MEDIA_PREFIX } from './media/demo-media';
import { ControlError, parseBehaviour } from './route-controls';
import type { RequestBody } from './api-handlers';
import type { ContentServerState } from './server-state';

// The test controls, under /__control. They change only this process's memory.
//
//   GET    /__control/state                  behaviours, course-list override, live sessions
//   PUT    /__control/routes/<route>         set a behaviour (see route-controls.ts)
//   DELETE /__control/routes/<route>         clear it
//   PUT    /__control/course-list            {"courseIds": [...]} listed for every account
//   DELETE /__control/course-list            back to each account's own list
//   GET    /__control/requests[?route=r]     {"requests": [...], "counts": {route: n}}
//   DELETE /__control/requests               forget the log and the counts
//   GET    /__control/uploads                {"progress": [batches], "assessments": [batches]}
//   GET    /__control/uploads/summary        per kind {batches, records, duplicates: [{record, times}]}
//   PUT    /__control/media?path=/uploads/…  set a behaviour for one file
//   DELETE /__control/media[?path=…]         clear it (without a path: all of them)
//   GET    /__control/media                  {"files": [{path, contentType}], "behaviours": {path: …}}
//   GET    /__control/stalls                 {"held": [{id, since, target, url}]}
//   POST   /__control/stalls/release[?target=t]  answer the held requests normally
//   DELETE /__control/sessions               every issued token stops working
//   POST   /__control/reset                  all of the above back to a fresh start, sessions kept

export const CONTROL_PREFIX = '/__control/';

export interface ControlRequest {
  method: string;
  /** Path after the control prefix, e.g. "routes/courses". */
  path: string;
  searchParams: URLSearchParams;
  body: RequestBody;
}

function jsonBody(body: RequestBody): unknown {
  if (body.kind === 'none') return {};
  if (body.kind === 'not-json') throw new ControlError('the body must be JSON');
  return body.value;
}

function setting(method: string): boolean {
  return method === 'PUT' || method === 'POST';
}

export function handleControlRequest(state: ContentServerState, request: ControlRequest): Reply {
  try {
    return route(state, request);
  } catch (error) {
    if (error instanceof ControlError) return jsonReply(400, { error: error.message });
    throw error;
  }
}

function route(state: ContentServerState, { method, path, searchParams, body }: ControlRequest): Reply {
  const [section, name, ...rest] = path.split('/');
  if (rest.length > 0) return errorReply(404);

  switch (section) {
    case 'state':
      if (method !== 'GET' || name !== undefined) break;
      return jsonReply(200, {
        routes: state.controls.snapshot(),
        courseList: state.courseListOverrideIds() ?? null,
        media: state.mediaControls.snapshot(),
        held: state.stalls.list(),
        sessions: state.sessions.size,
      });

    case 'routes': {
      if (name === undefined || !isRouteName(name)) throw new ControlError(`route must be one of ${ROUTE_NAMES.join(', ')}`);
      if (setting(method)) {
        const behaviour = parseBehaviour(jsonBody(body), name === 'progress' || name === 'assessments' ? 'upload' : 'api');
        state.controls.set(name, behaviour);
        return jsonReply(200, { route: name, behaviour });
      }
      if (method === 'DELETE') {
        state.controls.clear(name);
        return jsonReply(200, { route: name, behaviour: null });
      }
      break;
    }

    case 'course-list':
      if (name !== undefined) break;
      if (setting(method)) {
        const value = jsonBody(body) as { courseIds?: unknown };
        const ids = value?.courseIds;
        if (!Array.isArray(ids) || !ids.every((id) => typeof id === 'string')) throw new ControlError('courseIds must be a list of course id texts');
        try {
          state.setCourseList(ids);
        } catch (error) {
          throw new ControlError((error as Error).message);
        }
        return jsonReply(200, { courseList: ids });
      }
      if (method === 'DELETE') {
        state.clearCourseList();
        return jsonReply(200, { courseList: null });
      }
      break;

    case 'requests': {
      if (name !== undefined) break;
      if (method === 'GET') {
        const wanted = searchParams.get('route');
        if (wanted !== null && !isRouteName(wanted)) throw new ControlError(`route must be one of ${ROUTE_NAMES.join(', ')}`);
        return jsonReply(200, { requests: state.log.list(wanted ?? undefined), counts: state.log.countsByRoute(), mediaCounts: state.log.countsByMediaPath() });
      }
      if (method === 'DELETE') {
        state.log.clear();
        return jsonReply(200, { requests: [], counts: {}, mediaCounts: {} });
      }
      break;
    }

    case 'uploads':
      if (method === 'GET' && name === undefined) return jsonReply(200, state.uploads.snapshot());
      if (method === 'GET' && name === 'summary') return jsonReply(200, state.uploads.summary());
      break;

    case 'media': {
      if (name !== undefined) break;
      const path = searchParams.get('path');
      if (path !== null && !path.startsWith(MEDIA_PREFIX)) throw new ControlError(`path must start with ${MEDIA_PREFIX} (as the page requests it, without the origin)`);
      if (method === 'GET') return jsonReply(200, { files: listMediaPaths(), behaviours: state.mediaControls.snapshot() });
      if (setting(method)) {
        if (path === null) throw new ControlError('give the file as ?path=/uploads/…');
        const behaviour = parseBehaviour(jsonBody(body), 'media');
        state.mediaControls.set(path, behaviour);
        return jsonReply(200, { path, behaviour });
      }
      if (method === 'DELETE') {
        if (path === null) state.mediaControls.reset();
        else state.mediaControls.clear(path);
        return jsonReply(200, { path, behaviour: null });
      }
      break;
    }

    case 'stalls':
      if (method === 'GET' && name === undefined) return jsonReply(200, { held: state.stalls.list() });
      if (method === 'POST' && name === 'release') {
        const target = searchParams.get('target');
        return jsonReply(200, { released: state.stalls.release(target ?? undefined) });
      }
      break;

    case 'sessions':
      if (method === 'DELETE' && name === undefined) {
        state.sessions.revokeAll();
        return jsonReply(200, { sessions: 0 });
      }
      break;

    case 'reset':
      if (method === 'POST' && name === undefined) {
        state.reset();
        return jsonReply(200, { reset: true });
      }
      break;
  }
  return errorReply(404, `no control ${method} ${CONTROL_PREFIX}${path}`);
}
