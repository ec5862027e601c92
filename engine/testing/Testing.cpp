// Anchors the test-support library; real helpers live beside it.
