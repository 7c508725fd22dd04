// A reply's body as text, decoded piece by piece as it arrives. Reading it with text() decodes
// the whole body in one go once it has arrived: a bundle of 15 MB held the page for a quarter
// of a second and more. Decoded as the same UTF-8 with the same replacement of bad bytes.
export async function replyText(response: Response): Promise<string> {
  if (!response.body) return response.text();
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  const parts: string[] = [];
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    parts.push(decoder.decode(value, { stream: true }));
  }
  parts.push(decoder.decode());
  return parts.length === 1 ? parts[0]! : parts.join('');
}
