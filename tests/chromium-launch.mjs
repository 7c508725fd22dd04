// How every Chromium of the test and benchmark runs is started: Debian's own binary (a
// downloaded browser is never used) with no look-ups outside loopback and no background
// traffic, which this machine's closed network would refuse.
export const chromiumExecutable = '/usr/bin/chromium';

export const chromiumArgs = [
  '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost, EXCLUDE *.localhost, EXCLUDE 127.0.0.1',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-quic',
  '--no-first-run',
  '--disable-gpu',
];
