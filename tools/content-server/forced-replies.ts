import { errorReply, jsonReply, textReply, type Reply } from './http-reply';
import type { RouteBehaviour } from './route-controls';

// The bodies a test can ask for instead of the route's own answer.

/** What a misconfigured proxy or a CMS login redirect serves with status 200. */
export const HTML_PAGE = `<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><title>Sign in</title></head>
<body>
<h1>Please sign in</h1>
<form method="post" action="/admin/login"><input name="email"><input name="password" type="password"><button>Sign in</button></form>
</body>
</html>
`;

export const PLAIN_TEXT = 'The content service is being updated. Please try again later.\n';

/** Cut off in the middle, as a reply truncated by a failing proxy would be. */
export const MALFORMED_JSON = '{"data": [{"id": "7", "title": "Fractions and';

/** The forced reply, or undefined when the route's own handler should answer. */
export function forcedReply(behaviour: RouteBehaviour): Reply | undefined {
  const status = behaviour.status ?? 200;
  if ('json' in behaviour) return jsonReply(status, behaviour.json);
  switch (behaviour.reply) {
    case 'html':
      return textReply(status, 'text/html; charset=utf-8', HTML_PAGE);
    case 'text':
      return textReply(status, 'text/plain; charset=utf-8', PLAIN_TEXT);
    case 'malformed-json':
      return textReply(status, 'application/json; charset=utf-8', MALFORMED_JSON);
    case 'empty':
      return { status, headers: {}, body: '' };
  }
  if (behaviour.status !== undefined && behaviour.status >= 400) return errorReply(behaviour.status);
  return undefined;
}
