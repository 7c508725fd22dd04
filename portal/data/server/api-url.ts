// Where a call to the content server goes: the server base URL, exactly one "/", the
// call's path, and its query when it has one. Pure, so it is tested as a table.

export function joinApiUrl(baseUrl: string, path: string, query?: string): string {
  const base = baseUrl.replace(/\/+$/, '');
  const tail = path.replace(/^\/+/, '');
  const url = `${base}/${tail}`;
  return query ? `${url}?${query}` : url;
}
