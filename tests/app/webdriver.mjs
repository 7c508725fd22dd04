// A small WebDriver client over fetch, enough for WebKitWebDriver: sessions, scripts,
// navigation, window size, elements and screenshots. Errors carry the driver's message.

export class WebDriverError extends Error {
  constructor(command, status, value) {
    super(`${command}: ${value?.error ?? status}: ${value?.message ?? ''}`.trim());
    this.error = value?.error;
  }
}

export class Session {
  constructor(driverUrl, id) {
    this.driverUrl = driverUrl;
    this.id = id;
  }

  static async create(driverUrl, capabilities, { timeoutMs = 30_000 } = {}) {
    const value = await command(driverUrl, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } }, timeoutMs);
    return new Session(driverUrl, value.sessionId);
  }

  send(method, path, body) {
    return command(this.driverUrl, method, `/session/${this.id}${path}`, body);
  }

  delete() {
    return command(this.driverUrl, 'DELETE', `/session/${this.id}`);
  }

  navigate(url) {
    return this.send('POST', '/url', { url });
  }

  refresh() {
    return this.send('POST', '/refresh', {});
  }

  currentUrl() {
    return this.send('GET', '/url');
  }

  title() {
    return this.send('GET', '/title');
  }

  // The function body runs in the page; `arguments` holds args.
  execute(body, args = []) {
    return this.send('POST', '/execute/sync', { script: body, args });
  }

  // The function body gets its arguments and, last, the callback that ends the script.
  executeAsync(body, args = []) {
    return this.send('POST', '/execute/async', { script: body, args });
  }

  windowRect() {
    return this.send('GET', '/window/rect');
  }

  setWindowRect(rect) {
    return this.send('POST', '/window/rect', rect);
  }

  closeWindow() {
    return this.send('DELETE', '/window');
  }

  async findElement(css) {
    const value = await this.send('POST', '/element', { using: 'css selector', value: css });
    return Object.values(value)[0];
  }

  click(elementId) {
    return this.send('POST', `/element/${elementId}/click`, {});
  }

  // Types the text into the element as keystrokes.
  sendKeys(elementId, text) {
    return this.send('POST', `/element/${elementId}/value`, { text });
  }

  async screenshotPng() {
    return Buffer.from(await this.send('GET', '/screenshot'), 'base64');
  }

  async setTimeouts(timeouts) {
    return this.send('POST', '/timeouts', timeouts);
  }
}

async function command(driverUrl, method, path, body, timeoutMs = 30_000) {
  let text;
  let response;
  try {
    response = await fetch(driverUrl + path, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(timeoutMs),
    });
    text = await response.text();
  } catch (error) {
    // The abort's own error prints as "{}": say which command went unanswered.
    if (error?.name !== 'TimeoutError') throw error;
    throw new WebDriverError(`${method} ${path}`, 'timeout', { message: `no answer within ${timeoutMs / 1000} s` });
  }
  let payload;
  try {
    payload = JSON.parse(text);
  } catch {
    throw new WebDriverError(`${method} ${path}`, response.status, { message: text });
  }
  if (!response.ok) throw new WebDriverError(`${method} ${path}`, response.status, payload.value);
  return payload.value;
}
