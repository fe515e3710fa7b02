// Keeps the race-control library non-empty until its first unit arrives.
